#pragma once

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

    friend bool operator==(const HistoryLimits &, const HistoryLimits &) = default;
};

// Applies the limits to manifest.clips in place (age, then count, then bytes; pinned clips
// never dropped, the kept clips in their order) and returns the dropped clips in the order
// they were dropped. now is the reference date of the age rule. Never fails.
QList<StoredClip> pruneClips(StoredManifest &manifest, const HistoryLimits &limits, Date now);

// Whether the age or the count rule alone would drop an unpinned clip standing first in the
// list, dated at its copy date, with now as reference: the limits leave no room for it
// whatever the sizes are.
bool limitsRefuseNewestClip(const StoredClip &clip, const HistoryLimits &limits, Date now);

// Whether pruneClips would drop clip when it is put first in clips, in place of the clip at
// replacedIndex (-1: added to them). Tells, without changing the list, that the limits leave no
// room for a clip about to be stored or refreshed.
bool pruningDropsClipPutFirst(const QList<StoredClip> &clips, qsizetype replacedIndex,
                              const StoredClip &clip, const HistoryLimits &limits, Date now);

// Throws ClipboardCaptureError::representationTooLarge for the first representation (in
// allRepresentations order) above maximumRepresentationBytes, else transactionTooLarge when
// the sum of all byte counts is above maximumTransactionBytes. A value equal to a limit
// passes.
void validateSizeLimits(const ClipboardItem &item, std::int64_t maximumTransactionBytes,
                        std::int64_t maximumRepresentationBytes);

} // namespace pellora
