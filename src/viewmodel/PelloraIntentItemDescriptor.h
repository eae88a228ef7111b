#pragma once

#include "model/ClipboardItem.h"
#include "platform/foundation/Date.h"

#include <QUuid>
#include <cstddef>

namespace pellora {

// What automation may see of one history item: no text, title or content.
struct PelloraIntentItemDescriptor {
    QUuid id;
    ClipboardItem::Kind kind = ClipboardItem::Kind::text;
    // The item's last copy.
    Date copiedAt;
    bool isPinned = false;

    static PelloraIntentItemDescriptor of(const ClipboardItem &item);

    friend bool operator==(const PelloraIntentItemDescriptor &,
                           const PelloraIntentItemDescriptor &) = default;
};

// Feeds the identifier, the kind's raw value, the date and the pin flag, in that order.
std::size_t qHash(const PelloraIntentItemDescriptor &descriptor, std::size_t seed = 0) noexcept;

} // namespace pellora
