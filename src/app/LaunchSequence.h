#pragma once

#include "app/LaunchClaim.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellora {

class CallGate;
class IdleWork;
class SingleInstance;

// The order of a start, apart from what each step builds. The claim comes first, before the
// toolkit starts (claimLaunch): the bus name, with the actions already on the bus behind their
// gate, which holds every call that comes in. Once the objects are built the delegate's launch
// work runs; then the gate opens, and the calls that came in meanwhile are answered. The
// interface follows a step at a time: a step that finds a call waiting waits until it has been
// served, and goes on from the event loop, so that a script started at login gets its answer
// without waiting for the interface. A later copy's request to show the picker that came
// meanwhile is kept until the interface is whole, and shown then. Last, in the idle time after
// all that, comes the work that readies what the user will soon want, so that its first use
// costs what any other does; it holds back neither a call nor a copy (see IdleWork).
class LaunchSequence {
public:
    // What each step does; the application says what, the sequence says when.
    struct Steps {
        // The delegate's launch work; false when this copy must end at once.
        std::function<bool()> launchWork;
        // The interface, in order.
        std::vector<std::function<void()>> interface;
        // Shows the picker to a later copy that asked for it.
        std::function<void()> showPicker;
        // The pieces of work that ready what the user will soon want, asked for once the
        // interface is whole and run then, each in an idle moment of the event loop: never
        // while a call waits, nor while `busy` says that the application has work that must
        // not wait (a copy being taken).
        std::function<std::vector<std::function<void()>>()> whenIdle = {};
        std::function<bool()> busy = {};
    };

    // The claim of a copy that runs: its bus name (none without one), the actions served under
    // it, the history folder's lock (held for the life of the sequence) and a problem to show.
    explicit LaunchSequence(LaunchClaim claim);
    // The same order over a bus name and a gate of one's own (either may be none).
    LaunchSequence(std::unique_ptr<SingleInstance> singleInstance, std::unique_ptr<CallGate> gate);
    ~LaunchSequence();
    LaunchSequence(const LaunchSequence &) = delete;
    LaunchSequence &operator=(const LaunchSequence &) = delete;

    // A problem found by the claim, to show among the start-up notices.
    const std::optional<QString> &notice() const { return m_claim.notice; }

    // Runs the launch work, opens the gate and starts the interface; false when the launch work
    // said that this copy must end (nothing after it runs, and the gate stays shut).
    bool run(Steps steps);
    // The actions are no longer served (the program ends): their service goes before what
    // they use. An interface step still to come no longer waits for a call.
    void endServing();

private:
    void runInterfaceFrom(std::size_t next);
    void startIdleWork();

    LaunchClaim m_claim;
    std::unique_ptr<CallGate> m_gate;
    std::vector<std::function<void()>> m_interface;
    std::function<void()> m_showPicker;
    std::function<std::vector<std::function<void()>>()> m_whenIdle;
    std::function<bool()> m_busy;
    std::unique_ptr<IdleWork> m_idleWork;
    // Steps resumed from the event loop run in its context: none once the sequence has gone.
    QObject m_context;
};

} // namespace pellora
