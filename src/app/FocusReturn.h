#pragma once

#include "app/PasteDestination.h"

#include <functional>

namespace pellora {

class Scheduler;

// Brings a paste destination back to the front and waits until it is: activation, then up to
// 60 checks 10 ms apart (about 0.6 s); the 61st check never happens. A destination on another
// workspace is given 300 checks (3 s): switching workspaces takes window managers longer
// (their animations, the other workspace's windows mapped). Runs on the scheduler, so the
// event loop goes on meanwhile.
class FocusReturn {
public:
    static constexpr int maximumChecks = 60;
    static constexpr int maximumChecksAcrossWorkspaces = 300;
    static constexpr double checkInterval = 0.010;

    using Done = std::function<void(bool focusReturned)>;

    // done runs once: true when the destination is active and in front, false when it quit,
    // is this process, cannot be activated or does not come to the front in time. It never
    // runs before start returns.
    static void start(std::shared_ptr<ActivatablePasteDestination> destination,
                      qint64 ownProcessIdentifier, Scheduler &scheduler, Done done);
};

} // namespace pellora
