#pragma once

#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/RunningApplications.h"
#include "platform/workspace/WindowApplicationResolver.h"
#include "platform/workspace/XdgWorkspace.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <memory>

namespace pellora {

// The running applications of an X11 desktop, as its EWMH window manager reports them: the
// managed windows (_NET_CLIENT_LIST) and the active one (_NET_ACTIVE_WINDOW), each window's
// application found from its _NET_WM_PID, _GTK_APPLICATION_ID and WM_CLASS and the installed
// desktop entries.
//
// Its own X connection watches the root window's properties; what they say is kept, and
// each window is looked up once, so the answers cost no X round trip unless the desktop has
// changed since. Without an X server (or a window manager) every answer is empty.
class X11RunningApplications final : public RunningApplications {
    Q_OBJECT

public:
    // ownBundleIdentifier: what this process's windows are reported as. displayName empty:
    // the display named by $DISPLAY.
    explicit X11RunningApplications(
        QString ownBundleIdentifier = QStringLiteral("qen.pellora"),
        QStringList applicationFolders = XdgWorkspace::defaultApplicationFolders(),
        QByteArray displayName = {}, QObject *parent = nullptr);
    ~X11RunningApplications() override;

    // Whether the X server could be reached.
    bool isConnected() const;

    using RunningApplications::runningApplications;
    std::optional<RunningApplication> frontmostApplication() override;
    QList<RunningApplication> runningApplications() override;
    RunningApplication currentApplication() const override;
    bool activate(const RunningApplication &application) override;
    bool isOnAnotherWorkspace(const RunningApplication &application) override;
    QString windowTitle(quint64 window) override;
    bool isActiveAndFrontmost(const RunningApplication &application) override;
    bool isTerminated(const RunningApplication &application) override;

private:
    struct Connection;

    // Takes in what the X server has reported meanwhile, without waiting for it.
    void takeInEvents();
    void readClientList();
    void readActiveWindow();
    // Signals the active window's application when it is another one than last time.
    void noteActivation();
    // Whether there is an active window, and the window manager lists it.
    bool hasActiveWindow() const;
    // The application of the window, looked up once.
    RunningApplication describe(quint64 window);
    // Looks up every window not yet known, in one round trip.
    void describeAll(const QList<quint64> &windows);
    bool isPresent(quint64 window) const;
    std::optional<quint64> windowOf(const RunningApplication &application);
    // The workspace of the window when it is not the one shown (and the window is not on
    // every workspace); none otherwise.
    std::optional<uint32_t> otherWorkspaceOf(quint64 window);

    std::unique_ptr<Connection> m_connection;
    InstalledApplications m_installed;
    WindowApplicationResolver m_resolver;
    QList<quint64> m_clients;
    quint64 m_activeWindow = 0;
    QHash<quint64, RunningApplication> m_described;
    // Described windows of suites (see isSuiteWindow): described afresh at each look.
    QSet<quint64> m_suiteWindows;
    // The window of each application process that was active last.
    QHash<QString, quint64> m_lastActiveWindow;
    std::optional<RunningApplication> m_lastActivated;
};

} // namespace pellora
