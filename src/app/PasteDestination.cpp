#include "app/PasteDestination.h"

namespace pellora {

bool isEligiblePasteDestination(const PasteDestinationRepresenting *candidate,
                                qint64 ownProcessIdentifier,
                                const std::optional<QString> &ownBundleIdentifier)
{
    return candidate && !candidate->isTerminated()
        && candidate->processIdentifier() != ownProcessIdentifier
        && candidate->bundleIdentifier() != ownBundleIdentifier;
}

PasteDestination resolvePasteDestination(const PasteDestination &frontmost,
                                         const QList<PasteDestination> &candidates,
                                         const PasteDestination &remembered,
                                         qint64 ownProcessIdentifier,
                                         const std::optional<QString> &ownBundleIdentifier)
{
    const auto eligible = [&](const PasteDestination &candidate) {
        return isEligiblePasteDestination(candidate.get(), ownProcessIdentifier,
                                          ownBundleIdentifier);
    };
    if (eligible(frontmost))
        return frontmost;
    for (const PasteDestination &candidate : candidates) {
        if (eligible(candidate))
            return candidate;
    }
    if (eligible(remembered))
        return remembered;
    return nullptr;
}

PasteDestination PasteSessionState::endPasteSession(bool reactivatePrevious)
{
    if (!activeToken)
        return nullptr;
    activeToken.reset();
    if (!reactivatePrevious)
        return nullptr;
    PasteDestination taken = takeDestination();
    if (taken && taken->isTerminated())
        return nullptr;
    return taken;
}

PasteDestination PasteSessionState::takeDestination()
{
    PasteDestination taken = std::move(destination);
    destination = nullptr;
    return taken;
}

} // namespace pellora
