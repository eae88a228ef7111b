#pragma once

#include "model/ClipboardItem.h"
#include "storage/ClipChange.h"

namespace pellora {

inline const QUuid &clipID(const ClipboardItem &clip)
{
    return clip.id();
}

// What one change of the history did to the listed clips (see ClipChange): what the store's
// changes report, so that a caller holding the listed clips patches them instead of listing the
// history again.
using ClipListChange = ClipChange<ClipboardItem>;

} // namespace pellora
