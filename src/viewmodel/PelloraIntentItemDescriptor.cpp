#include "viewmodel/PelloraIntentItemDescriptor.h"

#include <QHashFunctions>

namespace pellora {

PelloraIntentItemDescriptor PelloraIntentItemDescriptor::of(const ClipboardItem &item)
{
    return {.id = item.id(),
            .kind = item.kind(),
            .copiedAt = item.lastCopiedAt(),
            .isPinned = item.isPinned()};
}

std::size_t qHash(const PelloraIntentItemDescriptor &descriptor, std::size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, descriptor.id);
    seed = combine(seed, ClipboardItem::kindRawValue(descriptor.kind));
    seed = combine(seed, descriptor.copiedAt.secondsSinceReferenceDate);
    seed = combine(seed, descriptor.isPinned);
    return seed;
}

} // namespace pellora
