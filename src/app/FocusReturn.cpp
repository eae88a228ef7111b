#include "app/FocusReturn.h"

#include "platform/clock/Scheduler.h"

namespace pellora {

namespace {

struct FocusWait {
    std::shared_ptr<ActivatablePasteDestination> destination;
    Scheduler &scheduler;
    FocusReturn::Done done;
    int maximumChecks = FocusReturn::maximumChecks;
    int checks = 0;
};

void check(std::shared_ptr<FocusWait> wait)
{
    if (wait->destination->isTerminated())
        return wait->done(false);
    if (wait->destination->isActiveAndFrontmost())
        return wait->done(true);
    if (++wait->checks >= wait->maximumChecks) {
        // The sleep after the last check still runs out before giving up.
        wait->scheduler.schedule(FocusReturn::checkInterval, [wait] { wait->done(false); });
        return;
    }
    wait->scheduler.schedule(FocusReturn::checkInterval, [wait] { check(wait); });
}

} // namespace

void FocusReturn::start(std::shared_ptr<ActivatablePasteDestination> destination,
                        qint64 ownProcessIdentifier, Scheduler &scheduler, Done done)
{
    const bool refusedAtOnce = !destination || destination->isTerminated() ||
                               destination->processIdentifier() == ownProcessIdentifier;
    const bool acrossWorkspaces = !refusedAtOnce && destination->isOnAnotherWorkspace();
    const bool refused = refusedAtOnce || !destination->activate();
    auto wait = std::make_shared<FocusWait>(
        FocusWait{std::move(destination), scheduler, std::move(done),
                  acrossWorkspaces ? FocusReturn::maximumChecksAcrossWorkspaces
                                   : FocusReturn::maximumChecks});
    if (refused) {
        scheduler.schedule(0, [wait] { wait->done(false); });
        return;
    }
    // The first check follows at once, but never inside start().
    scheduler.schedule(0, [wait] { check(wait); });
}

} // namespace pellora
