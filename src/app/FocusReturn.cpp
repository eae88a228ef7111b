#include "app/FocusReturn.h"

#include "platform/clock/Scheduler.h"

namespace pellora {

namespace {

struct FocusWait {
    std::shared_ptr<ActivatablePasteDestination> destination;
    Scheduler &scheduler;
    FocusReturn::Done done;
    int checks = 0;
};

void check(std::shared_ptr<FocusWait> wait)
{
    if (wait->destination->isTerminated())
        return wait->done(false);
    if (wait->destination->isActiveAndFrontmost())
        return wait->done(true);
    if (++wait->checks >= FocusReturn::maximumChecks) {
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
    const bool refused = !destination || destination->isTerminated()
        || destination->processIdentifier() == ownProcessIdentifier || !destination->activate();
    auto wait = std::make_shared<FocusWait>(FocusWait{std::move(destination), scheduler,
                                                      std::move(done)});
    if (refused) {
        scheduler.schedule(0, [wait] { wait->done(false); });
        return;
    }
    // The first check follows at once, but never inside start().
    scheduler.schedule(0, [wait] { check(wait); });
}

} // namespace pellora
