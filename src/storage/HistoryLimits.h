#pragma once

#include "model/ContentSizeOnDisk.h"
#include "storage/StoredManifest.h"

#include <QList>
#include <cstdint>
#include <limits>
#include <optional>

namespace pellora {

class ClipboardItem;

// The three user limits of the history. A default value limits nothing, so a field left out
// can never empty a history.
struct HistoryLimits {
    // Unpinned clips kept; below 0 counts as 0.
    std::int64_t maximumItemCount = std::numeric_limits<std::int64_t>::max();
    // Seconds after which an unpinned clip is dropped; none: no age limit.
    std::optional<double> maximumAge = std::nullopt;
    // Ceiling on the summed size of all stored clips; none: no ceiling.
    std::optional<std::int64_t> maximumTotalBytes = std::nullopt;
    // How a clip's size is counted (see SizeOnDisk): none counts its bytes as declared; the
    // store sets its file system's block size, so that the ceiling bounds the history folder.
    std::optional<std::int64_t> blockSize = std::nullopt;

    friend bool operator==(const HistoryLimits &, const HistoryLimits &) = default;
};

// The room clips take. Without a block size: the representations' byte counts as declared.
// With the file system's block size: what the clip takes on disk.
//
// Its content (what the item size limit measures, ContentSizeOnDisk): each of its files in
// whole blocks, the representations that share a file counted once, to the end of the last.
// A clip stored now keeps them all in one file; one stored by an earlier version has a file
// for each.
//
// Whole, as the history's storage limit and the storage figure count it: its content, plus
// its records in the history's metadata (the manifest, its recovery copy, the journal and the
// newest clips each hold them) and the file of a long search text (see SearchTextFile), plus
// one block for the clip's folder. The item size limit counts the content alone: what the user
// copied, not what the history keeps to find it.
class SizeOnDisk {
public:
    // The share of the metadata files one representation's record takes, all copies together.
    static constexpr std::int64_t metadataBytesPerRepresentation = 1024;

    explicit SizeOnDisk(std::optional<std::int64_t> blockSize = std::nullopt);

    // Never overflow: a crafted byte count saturates.
    std::int64_t contentOfClip(const StoredClip &clip) const;
    // An item about to be stored: its representations in one file.
    std::int64_t contentOfItem(const ClipboardItem &item) const;
    std::int64_t ofClip(const StoredClip &clip) const;
    std::int64_t ofItem(const ClipboardItem &item) const;

private:
    // The metadata records of so many representations, the file of a search text of so many
    // bytes (none: kept in the records), and the clip's folder.
    std::int64_t besideContent(qsizetype representations,
                               std::optional<std::int64_t> searchTextFileBytes) const;
    ContentSizeOnDisk m_content;
};

// Applies the limits to manifest.clips in place (age, then count, then bytes; pinned clips
// never dropped, the kept clips in their order) and returns the dropped clips in the order
// they were dropped. now is the reference date of the age rule. Never fails.
QList<StoredClip> pruneClips(StoredManifest &manifest, const HistoryLimits &limits, Date now);

// What the limits look at, summed over a list of clips: kept beside a large history, so that
// pruning it after a small change need not walk the whole list.
class HistoryTotals {
public:
    // Sizes counted with the block size, as SizeOnDisk does.
    explicit HistoryTotals(std::optional<std::int64_t> blockSize = std::nullopt);
    static HistoryTotals of(const QList<StoredClip> &clips,
                            std::optional<std::int64_t> blockSize = std::nullopt);
    void add(const StoredClip &clip);
    void remove(const StoredClip &clip);

    std::int64_t unpinnedCount() const { return m_unpinnedCount; }
    // The sums of the clips' sizes (SizeOnDisk), wide enough never to overflow: of all clips,
    // of the pinned.
    __int128 totalBytes() const { return m_totalBytes; }
    __int128 pinnedBytes() const { return m_pinnedBytes; }
    // No later than the copy date of any unpinned clip (removals leave it where it was); none
    // while no unpinned clip was added.
    std::optional<Date> earliestUnpinnedCopy() const { return m_earliestUnpinnedCopy; }

private:
    SizeOnDisk m_size;
    std::int64_t m_unpinnedCount = 0;
    __int128 m_totalBytes = 0;
    __int128 m_pinnedBytes = 0;
    std::optional<Date> m_earliestUnpinnedCopy;
};

// Whether pruneClips would drop clip when it is put first in the clips whose totals are given,
// in place of replaced (none: added to them). Tells, without changing or walking the list,
// that the limits leave no room for a clip about to be stored or refreshed.
bool pruningDropsClipPutFirst(const HistoryTotals &totals, const StoredClip *replaced,
                              const StoredClip &clip, const HistoryLimits &limits, Date now);

// pruneClips for clips whose totals are given: the same clips dropped, the same list kept. When
// the totals show that only the count rule drops, and only a few clips (a full history taking
// one more), those are found from the end of the list, without walking all of it.
QList<StoredClip> pruneClips(StoredManifest &manifest, const HistoryLimits &limits, Date now,
                             const HistoryTotals &totals);

// The positions (from last to first) of the clips that pruneClips would drop from the clips
// whose totals are given, when those show that only the count rule drops, and only a few
// clips; none when that is not known without a walk. The totals may count a clip put first
// that the list does not hold yet, and leave out the one at passedOver (-1: none), which is
// moving to the front: neither is among those dropped.
std::optional<QList<qsizetype>>
positionsOnlyTheCountRuleDrops(const QList<StoredClip> &clips, const HistoryLimits &limits,
                               Date now, const HistoryTotals &totals, qsizetype passedOver);

// Whether the age or the count rule alone would drop an unpinned clip standing first in the
// list, dated at its copy date, with now as reference: the limits leave no room for it
// whatever the sizes are.
bool limitsRefuseNewestClip(const StoredClip &clip, const HistoryLimits &limits, Date now);

// Throws ClipboardCaptureError::representationTooLarge for the first representation (in
// allRepresentations order) whose byte count is above maximumRepresentationBytes, else
// transactionTooLarge when the room the item's content takes on disk (SizeOnDisk::contentOfItem
// with the block size, the capture's measure) is above maximumTransactionBytes. A value equal
// to a limit passes.
void validateSizeLimits(const ClipboardItem &item, std::int64_t maximumTransactionBytes,
                        std::int64_t maximumRepresentationBytes,
                        std::optional<std::int64_t> blockSize = std::nullopt);

} // namespace pellora
