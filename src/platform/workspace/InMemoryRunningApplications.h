#pragma once

#include "platform/workspace/RunningApplications.h"

namespace pellora {

// Running applications a test sets up and switches between. Activation requests are
// recorded; by default they take effect at once (as a quick window manager would), or only
// when the test calls bringToFront, so a slow or refusing desktop can be played.
class InMemoryRunningApplications final : public RunningApplications {
    Q_OBJECT

public:
    explicit InMemoryRunningApplications(
        QString ownBundleIdentifier = QStringLiteral("qen.pellora"),
        qint64 ownProcessIdentifier = 1000, QObject *parent = nullptr);

    // Adds a running application (replacing one with the same window). Without a window it
    // gets a fresh one, so each added application can be told apart.
    RunningApplication launch(RunningApplication application);
    // The application quits: its window disappears; when it was in front, nothing is.
    void terminate(const RunningApplication &application);
    // Makes the application frontmost (launching it first when it is not running) and emits
    // applicationActivated when the frontmost application changed. A none clears the front
    // without a signal.
    void bringToFront(const std::optional<RunningApplication> &application);

    // Whether activate() brings the application to the front at once (default true).
    bool activatesImmediately = true;
    // Every application activate() was asked for, in order.
    QList<RunningApplication> activationRequests;
    // How often isActiveAndFrontmost was asked.
    int frontmostChecks = 0;

    using RunningApplications::runningApplications;
    std::optional<RunningApplication> frontmostApplication() override;
    QList<RunningApplication> runningApplications() override;
    RunningApplication currentApplication() const override;
    bool activate(const RunningApplication &application) override;
    bool isActiveAndFrontmost(const RunningApplication &application) override;
    bool isTerminated(const RunningApplication &application) override;

private:
    const RunningApplication *runningWithWindow(quint64 window) const;

    RunningApplication m_current;
    QList<RunningApplication> m_running;
    std::optional<quint64> m_frontWindow;
    quint64 m_nextWindow = 0x100001;
};

} // namespace pellora
