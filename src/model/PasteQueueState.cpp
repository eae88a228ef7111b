#include "model/PasteQueueState.h"

#include <algorithm>

namespace pellora {

void PasteQueueState::enqueue(const QUuid &clipID)
{
    const bool queued = std::any_of(entries.cbegin(), entries.cend(),
                                    [&](const PasteQueueEntry &e) { return e.clipID == clipID; });
    if (queued)
        return;
    entries.append(PasteQueueEntry{QUuid::createUuid(), clipID, nextOriginalPosition});
    ++nextOriginalPosition;
}

void PasteQueueState::moveEntry(const QUuid &entryID, int offset)
{
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const PasteQueueEntry &e) { return e.id == entryID; });
    if (found == entries.cend())
        return;
    const qsizetype from = found - entries.cbegin();
    // Clamp in 64 bits so an extreme offset cannot overflow.
    const qsizetype to = std::clamp<qsizetype>(from + qsizetype(offset), 0, entries.size() - 1);
    if (to != from)
        entries.move(from, to);
}

void PasteQueueState::removeEntry(const QUuid &entryID)
{
    entries.removeIf([&](const PasteQueueEntry &e) { return e.id == entryID; });
}

void PasteQueueState::resetOrder()
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PasteQueueEntry &a, const PasteQueueEntry &b) {
                         return a.originalPosition < b.originalPosition;
                     });
}

void PasteQueueState::cancel()
{
    entries.clear();
    nextOriginalPosition = 0;
}

} // namespace pellora
