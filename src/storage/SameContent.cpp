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

const ClipboardRepresentation *singlePicture(const ClipboardItem &item)
{
    if (item.editedText() || item.items().size() != 1)
        return nullptr;
    return fingerprintedPicture(item.items().first().representations);
}

bool isSamePicture(const StoredClip &clip, const ClipboardRepresentation &picture)
{
    if (clip.editedText || clip.items.size() != 1 ||
        !clip.contentFingerprint.startsWith(u"0[image:"))
        return false;
    const StoredRepresentation *stored =
        fingerprintedPicture(clip.items.first().representations);
    return stored && stored->byteCount == picture.byteCount &&
           stored->contentHash == picture.contentHash;
}

} // namespace

qsizetype indexOfSameContent(const QList<StoredClip> &clips, const ClipboardItem &item,
                             const QString &fingerprint)
{
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (clips[index].contentFingerprint == fingerprint)
            return index;
    }
    const ClipboardRepresentation *picture = singlePicture(item);
    if (!picture)
        return -1;
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (isSamePicture(clips[index], *picture))
            return index;
    }
    return -1;
}

} // namespace pellora
