#include "storage/SameContent.h"

#include "model/ContentText.h"
#include "platform/pasteboard/PasteboardType.h"

namespace pellora {

namespace {

// The representation a one-item payload is fingerprinted by when the picture rule decides it
// (no file URL, no string, some image): its first image. None otherwise.
template <typename Representation>
const Representation *fingerprintedPicture(const QList<Representation> &representations)
{
    const Representation *picture = nullptr;
    for (const Representation &representation : representations) {
        if (representation.type == PasteboardType::fileURL ||
            representation.type == PasteboardType::string)
            return nullptr;
        if (!picture && isImagePasteboardType(representation.type))
            picture = &representation;
    }
    return picture;
}

template <typename Representation>
QString pictureKey(const Representation &picture)
{
    return QStringLiteral("picture %1 %2")
        .arg(picture.byteCount)
        .arg(picture.contentHash.toString());
}

} // namespace

QString samePictureKey(const StoredClip &clip)
{
    if (clip.editedText() || clip.items.size() != 1 ||
        !clip.contentFingerprint.startsWith(u"0[image:"))
        return {};
    const StoredRepresentation *stored = fingerprintedPicture(clip.items.first().representations);
    return stored ? pictureKey(*stored) : QString();
}

QString samePictureKey(const ClipboardItem &item)
{
    if (item.editedText() || item.items().size() != 1)
        return {};
    const ClipboardRepresentation *picture =
        fingerprintedPicture(item.items().first().representations);
    return picture ? pictureKey(*picture) : QString();
}

qsizetype indexOfSameContent(const QList<StoredClip> &clips, const ClipboardItem &item,
                             const StoredFingerprint &fingerprint)
{
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (clips[index].contentFingerprint == fingerprint)
            return index;
    }
    const QString key = samePictureKey(item);
    if (key.isEmpty())
        return -1;
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (samePictureKey(clips[index]) == key)
            return index;
    }
    return -1;
}

} // namespace pellora
