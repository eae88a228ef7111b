#include "storage/HistoryLimits.h"

#include "model/ClipboardCaptureError.h"
#include "model/ClipboardItem.h"
#include "storage/SearchTextFile.h"

#include <QSet>
#include <algorithm>

namespace pellora {

namespace {

// Collects dropped clips, each identifier at most once.
class DroppedClips {
public:
    void add(const StoredClip &clip)
    {
        if (m_ids.contains(clip.id))
            return;
        m_ids.insert(clip.id);
        m_clips.append(clip);
    }
    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    bool isEmpty() const { return m_clips.isEmpty(); }
    QList<StoredClip> takeClips() { return std::move(m_clips); }

private:
    QSet<QUuid> m_ids;
    QList<StoredClip> m_clips;
};

// Removes the clips that shouldDrop selects (asked once per clip, first to last), keeping the
// order of the rest, and hands them to dropped in list order.
template <typename Predicate>
void dropWhere(QList<StoredClip> &clips, DroppedClips &dropped, Predicate shouldDrop)
{
    qsizetype kept = 0;
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (shouldDrop(clips[index])) {
            dropped.add(clips[index]);
            continue;
        }
        if (kept != index)
            clips[kept] = std::move(clips[index]);
        ++kept;
    }
    clips.resize(kept);
}

std::int64_t allowedUnpinnedCount(const HistoryLimits &limits)
{
    return std::max<std::int64_t>(limits.maximumItemCount, 0);
}

void dropOverBytes(QList<StoredClip> &clips, DroppedClips &dropped, std::int64_t ceiling,
                   const SizeOnDisk &size)
{
    // Wide enough for any number of clips of any declared size: a crafted count can neither
    // overflow the sum nor, once saturated, make the walk stop too early.
    __int128 total = 0;
    for (const StoredClip &clip : clips)
        total += size.ofClip(clip);
    if (total <= ceiling)
        return;
    QSet<QUuid> overflow;
    for (qsizetype index = clips.size() - 1; index >= 0; --index) {
        const StoredClip &clip = clips[index];
        if (clip.pinned())
            continue;
        if (total <= ceiling)
            break;
        overflow.insert(clip.id);
        dropped.add(clip);
        total -= size.ofClip(clip);
    }
    if (overflow.isEmpty())
        return;
    clips.removeIf([&](const StoredClip &clip) { return overflow.contains(clip.id); });
}

} // namespace

QList<StoredClip> pruneClips(StoredManifest &manifest, const HistoryLimits &limits, Date now)
{
    QList<StoredClip> &clips = manifest.clips;
    DroppedClips dropped;

    if (limits.maximumAge) {
        const Date cutoff = now.adding(-*limits.maximumAge);
        dropWhere(clips, dropped, [&](const StoredClip &clip) {
            return !clip.pinned() && clip.copyDate() < cutoff;
        });
    }

    const std::int64_t allowance = allowedUnpinnedCount(limits);
    std::int64_t unpinnedSeen = 0;
    dropWhere(clips, dropped, [&](const StoredClip &clip) {
        if (clip.pinned())
            return false;
        return ++unpinnedSeen > allowance;
    });

    if (limits.maximumTotalBytes)
        dropOverBytes(clips, dropped, *limits.maximumTotalBytes, SizeOnDisk(limits.blockSize));

    return dropped.takeClips();
}

SizeOnDisk::SizeOnDisk(std::optional<std::int64_t> blockSize)
    : m_content(blockSize)
{
}

std::int64_t SizeOnDisk::contentOfClip(const StoredClip &clip) const
{
    std::int64_t total = 0;
    // The store writes one shared file a clip; its end is where its last representation ends.
    std::int64_t sharedFileEnd = 0;
    for (const StoredPayloadItem &item : clip.items) {
        for (const StoredRepresentation &representation : item.representations) {
            const std::int64_t bytes = std::max<std::int64_t>(representation.byteCount, 0);
            if (representation.offset)
                sharedFileEnd =
                    std::max(sharedFileEnd, addByteCounts(*representation.offset, bytes));
            else
                total = addByteCounts(total, m_content.ofFile(bytes));
        }
    }
    return addByteCounts(total, m_content.ofFile(sharedFileEnd));
}

std::int64_t SizeOnDisk::contentOfItem(const ClipboardItem &item) const
{
    std::int64_t bytes = 0;
    for (const ClipboardPayloadItem &payloadItem : item.items()) {
        for (const ClipboardRepresentation &representation : payloadItem.representations)
            bytes = addByteCounts(bytes, std::max<std::int64_t>(representation.byteCount, 0));
    }
    return m_content.ofFile(bytes);
}

std::int64_t SizeOnDisk::besideContent(qsizetype representations,
                                       std::optional<std::int64_t> searchTextFileBytes) const
{
    if (!m_content.blockSize())
        return 0;
    const std::int64_t records =
        representations > std::numeric_limits<std::int64_t>::max() / metadataBytesPerRepresentation
            ? std::numeric_limits<std::int64_t>::max()
            : std::int64_t(representations) * metadataBytesPerRepresentation;
    const std::int64_t searchTextFile =
        searchTextFileBytes ? m_content.ofFile(std::max<std::int64_t>(*searchTextFileBytes, 0)) : 0;
    return addByteCounts(addByteCounts(*m_content.blockSize(), records), searchTextFile);
}

std::int64_t SizeOnDisk::ofClip(const StoredClip &clip) const
{
    qsizetype representations = 0;
    for (const StoredPayloadItem &item : clip.items)
        representations += item.representations.size();
    const std::optional<std::int64_t> searchTextFileBytes =
        clip.searchIndexFile ? std::optional(clip.searchIndexFile->byteCount) : std::nullopt;
    return addByteCounts(contentOfClip(clip), besideContent(representations, searchTextFileBytes));
}

std::int64_t SizeOnDisk::ofItem(const ClipboardItem &item) const
{
    qsizetype representations = 0;
    for (const ClipboardPayloadItem &payloadItem : item.items())
        representations += payloadItem.representations.size();
    // Stored, its search text goes into a file of its own when it is long.
    const std::optional<std::int64_t> searchTextFileBytes =
        SearchTextFile::keepsApart(item.searchIndex())
            ? std::optional(item.searchIndex().utf8ByteCount())
            : std::nullopt;
    return addByteCounts(contentOfItem(item), besideContent(representations, searchTextFileBytes));
}

HistoryTotals::HistoryTotals(std::optional<std::int64_t> blockSize)
    : m_size(blockSize)
{
}

HistoryTotals HistoryTotals::of(const QList<StoredClip> &clips,
                                std::optional<std::int64_t> blockSize)
{
    HistoryTotals totals(blockSize);
    for (const StoredClip &clip : clips)
        totals.add(clip);
    return totals;
}

void HistoryTotals::add(const StoredClip &clip)
{
    const std::int64_t size = m_size.ofClip(clip);
    m_totalBytes += size;
    if (clip.pinned()) {
        m_pinnedBytes += size;
        return;
    }
    ++m_unpinnedCount;
    m_earliestUnpinnedCopy =
        std::min(m_earliestUnpinnedCopy.value_or(clip.copyDate()), clip.copyDate());
}

void HistoryTotals::remove(const StoredClip &clip)
{
    const std::int64_t size = m_size.ofClip(clip);
    m_totalBytes -= size;
    if (clip.pinned())
        m_pinnedBytes -= size;
    else
        --m_unpinnedCount;
}

namespace {

// Beyond this many clips over the count, pruning walks the list.
constexpr std::int64_t fewClipsOverTheCount = 64;

} // namespace

std::optional<QList<qsizetype>>
positionsOnlyTheCountRuleDrops(const QList<StoredClip> &clips, const HistoryLimits &limits,
                               Date now, const HistoryTotals &totals, qsizetype passedOver)
{
    if (limits.maximumAge && totals.earliestUnpinnedCopy() &&
        *totals.earliestUnpinnedCopy() < now.adding(-*limits.maximumAge))
        return std::nullopt;
    const std::int64_t over = totals.unpinnedCount() - allowedUnpinnedCount(limits);
    if (over > fewClipsOverTheCount)
        return std::nullopt;
    QList<qsizetype> positions;
    __int128 bytesLeft = totals.totalBytes();
    for (qsizetype index = clips.size() - 1; index >= 0 && positions.size() < over; --index) {
        if (index == passedOver || clips[index].pinned())
            continue;
        positions.append(index);
        bytesLeft -= SizeOnDisk(limits.blockSize).ofClip(clips[index]);
    }
    // The clip put first would go too: only a walk tells what then happens.
    if (positions.size() < over)
        return std::nullopt;
    if (limits.maximumTotalBytes && bytesLeft > *limits.maximumTotalBytes)
        return std::nullopt;
    return positions;
}

QList<StoredClip> pruneClips(StoredManifest &manifest, const HistoryLimits &limits, Date now,
                             const HistoryTotals &totals)
{
    const std::optional<QList<qsizetype>> positions =
        positionsOnlyTheCountRuleDrops(std::as_const(manifest.clips), limits, now, totals, -1);
    if (!positions)
        return pruneClips(manifest, limits, now);
    QList<StoredClip> dropped;
    dropped.reserve(positions->size());
    for (const qsizetype position : *positions) {
        dropped.prepend(std::move(manifest.clips[position]));
        manifest.clips.removeAt(position);
    }
    return dropped;
}

bool limitsRefuseNewestClip(const StoredClip &clip, const HistoryLimits &limits, Date now)
{
    if (clip.pinned())
        return false;
    if (allowedUnpinnedCount(limits) == 0)
        return true;
    return limits.maximumAge && clip.copyDate() < now.adding(-*limits.maximumAge);
}

bool pruningDropsClipPutFirst(const HistoryTotals &totals, const StoredClip *replaced,
                              const StoredClip &clip, const HistoryLimits &limits, Date now)
{
    if (limitsRefuseNewestClip(clip, limits, now))
        return true;
    if (clip.pinned() || !limits.maximumTotalBytes)
        return false;
    // The byte rule drops unpinned clips from the end until the rest fit; the first clip goes
    // last, only when it does not fit beside the pinned ones, which no rule drops.
    const SizeOnDisk size(limits.blockSize);
    __int128 pinnedBytes = totals.pinnedBytes();
    if (replaced && replaced->pinned())
        pinnedBytes -= size.ofClip(*replaced);
    return pinnedBytes + size.ofClip(clip) > *limits.maximumTotalBytes;
}

void validateSizeLimits(const ClipboardItem &item, std::int64_t maximumTransactionBytes,
                        std::int64_t maximumRepresentationBytes,
                        std::optional<std::int64_t> blockSize)
{
    for (const ClipboardPayloadItem &payloadItem : item.items()) {
        for (const ClipboardRepresentation &representation : payloadItem.representations) {
            if (representation.byteCount > maximumRepresentationBytes)
                throw ClipboardCaptureError::representationTooLarge(
                    representation.type, representation.byteCount, maximumRepresentationBytes);
        }
    }
    const std::int64_t total = SizeOnDisk(blockSize).contentOfItem(item);
    if (total > maximumTransactionBytes)
        throw ClipboardCaptureError::transactionTooLarge(total, maximumTransactionBytes);
}

} // namespace pellora
