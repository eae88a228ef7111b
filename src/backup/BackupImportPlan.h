#pragma once

#include "backup/PortableBackupCollection.h"
#include "model/ClipboardItem.h"

#include <QList>
#include <cstdint>

namespace pellora {

// The counts shown to the user before a validated backup is imported.
// archiveItemCount == newItemCount + duplicateItemCount always holds.
struct BackupImportSummary {
    // Clips in the file, as written.
    std::int64_t archiveItemCount = 0;
    // Kept clips whose content is not in the history.
    std::int64_t newItemCount = 0;
    // Clips dropped as repeats of an earlier clip of the file, plus kept clips whose content
    // is already in the history.
    std::int64_t duplicateItemCount = 0;
    // Kept clips whose identifier belongs to a history item with other content.
    std::int64_t identifierCollisionCount = 0;
    // Representations of all restored clips, repeats within the file included.
    std::int64_t representationCount = 0;
    // The sum of the byte counts of those representations.
    std::int64_t uncompressedByteCount = 0;
    // Entries of the file's collections.
    std::int64_t collectionCount = 0;

    friend bool operator==(const BackupImportSummary &, const BackupImportSummary &) = default;
};

// What a validated backup would add to the history: the restored items, to be handed to the
// history store when the user confirms, and the summary shown before that.
struct BackupImportPlan {
    // In file order, without repeats of the same content (the first stays). Items whose
    // content is already in the history are included: the store merges them.
    QList<ClipboardItem> clips;
    // As read from the file.
    QList<PortableBackupCollection> collections;
    BackupImportSummary summary;

    friend bool operator==(const BackupImportPlan &, const BackupImportPlan &) = default;
};

} // namespace pellora
