#pragma once

#include "model/ClipboardItem.h"
#include "storage/StoredClip.h"

#include <QList>
#include <QString>

namespace pellora {

// The position of the first clip that holds the same content as the item, whose fingerprint is
// given, or -1. A clip with an equal fingerprint matches. So does a single picture stored with
// a fingerprint of an earlier form (which hashed a compressed PNG of the picture) when the item
// is a single picture with the very same bytes: equal bytes make an equal fingerprint in any
// form, so such clips are still found without decoding them again.
qsizetype indexOfSameContent(const QList<StoredClip> &clips, const ClipboardItem &item,
                             const StoredFingerprint &fingerprint);

// The key that finds a single picture by its bytes whatever the form of its stored fingerprint:
// equal for a stored clip and an item holding the very same picture bytes, empty where the
// content is not a single picture. Lets a lookup by hash apply the rule above.
QString samePictureKey(const StoredClip &clip);
QString samePictureKey(const ClipboardItem &item);

} // namespace pellora
