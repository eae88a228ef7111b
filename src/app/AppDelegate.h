#pragma once

#include "app/RunModes.h"
#include "platform/clock/Scheduler.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

namespace pellora {

class DefaultsStore;
class Pasteboard;
class PelloraAnalytics;

// The launch and exit work of the application: the single-instance rule, analytics from the
// stored consent, and the 50 ms pasteboard poll that drives every capture. Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    static constexpr double pollInterval = 0.050;

    // How the single-instance rule came out: whether this copy may go on running.
    using SingleInstanceCheck = std::function<bool()>;

    // Everything given must outlive the delegate; analytics may be null (none in test runs).
    AppDelegate(RunModes modes, Pasteboard &pasteboard, Scheduler &scheduler,
                DefaultsStore &defaults, PelloraAnalytics *analytics,
                SingleInstanceCheck enforceSingleInstance, QObject *parent = nullptr);
    ~AppDelegate() override;

    // False when another copy runs and this one must end. In any test run nothing follows
    // the single-instance step (test runs skip that too).
    bool applicationDidFinishLaunching();
    void applicationWillTerminate();

    bool isPolling() const { return m_pollTask.has_value(); }
    // Looks at the change count now instead of at the next tick (the backend saw an owner
    // change); a change already reported is not reported again.
    void checkPasteboardNow();

Q_SIGNALS:
    // The pasteboard's change count moved since the last look; several changes between two
    // looks give one signal.
    void pasteboardDidChange();

private:
    void schedulePoll();
    // The pasteboard told of a change: look on the next turn of the loop, once for everything
    // told until then, instead of waiting for the poll.
    void pasteboardToldOfChange();
    void stopWatching();

    RunModes m_modes;
    Pasteboard &m_pasteboard;
    Scheduler &m_scheduler;
    DefaultsStore &m_defaults;
    PelloraAnalytics *m_analytics;
    SingleInstanceCheck m_enforceSingleInstance;
    std::optional<Scheduler::TaskId> m_pollTask;
    std::optional<Scheduler::TaskId> m_toldCheck;
    std::int64_t m_lastChangeCount = 0;
};

} // namespace pellora
