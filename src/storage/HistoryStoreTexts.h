#pragma once

#include <QString>

namespace pellora {

// Every text the history storage shows, in one place. Where a text takes values, %1 (and %2)
// are filled in one pass, so a value that itself holds "%2" is never substituted again.
struct HistoryStoreTexts {
    // Errors (each String case's prefix is followed directly by its payload).
    QString unsupportedManifestVersion =
        QStringLiteral("Clipboard history uses unsupported storage version %1.");
    QString cannotCreateStorage =
        QStringLiteral("Clipboard history storage could not be created: ");
    QString cannotReadManifest = QStringLiteral("Clipboard history metadata could not be read: ");
    QString cannotWriteManifest = QStringLiteral("Clipboard history metadata could not be saved: ");
    QString cannotWriteRepresentation = QStringLiteral("Clipboard content could not be saved: ");
    QString cannotRemoveStoredData = QStringLiteral(
        "Clipboard history was updated, but old stored content could not be removed: ");
    QString migrationFailed = QStringLiteral("Existing clipboard history could not be migrated: ");
    QString invalidStoredPath =
        QStringLiteral("Clipboard history contains an unsafe stored path: ");
    QString storageLimitReached = QStringLiteral(
        "This item was not stored because the history storage limit of %1 has been reached. "
        "Pinned items are never removed automatically.");
    QString historyLimitReached = QStringLiteral(
        "This item was not stored because the history limits leave no room for unpinned items. "
        "Pinned items are never removed automatically.");

    // Payloads.
    // A failure of a file, in plain words (see plainDescription).
    QString diskFull = QStringLiteral("The disk is full.");
    QString fileFailure = QStringLiteral("%1.");
    QString symbolicLinkInHistory = QStringLiteral(
        "%1 is a symbolic link. Pellora never writes, moves or deletes stored data through a "
        "link; replace it with a folder.");
    QString folderOfAnotherUser = QStringLiteral(
        "The history folder %1 belongs to another user, %2. Pellora neither reads nor changes a "
        "history that another user owns.");
    QString fileOfAnotherUser = QStringLiteral(
        "The history file %1 belongs to another user, %2. Pellora neither reads nor changes a "
        "history that another user owns.");
    QString dataFolderUnavailable = QStringLiteral("~/.local/share is unavailable.");
    QString rootNotAbsoluteLocalFolder =
        QStringLiteral("The history location %1 is not an absolute local folder.");
    QString damagedHistoryNotPreserved =
        QStringLiteral("Damaged history could not be preserved safely: ");
    QString incompletePayloadNotRemoved =
        QStringLiteral(" The incomplete payload also could not be removed: ");
    QString uncommittedPayloadNotRemoved =
        QStringLiteral(" The uncommitted payload also could not be removed: ");
    QString importRollbackAlsoReported = QStringLiteral(" Rollback also reported: ");
    QString legacyDataUndecodable =
        QStringLiteral("The legacy storedClips data is still preserved in the settings file. ");
    QString migrationItemsMissing = QStringLiteral(
        "Migration verification found %1 missing item(s). Legacy data was not removed.");
    QString migrationVerificationFailed = QStringLiteral(
        "A migrated clipboard representation failed verification. Legacy data was not removed. ");
    QString migrationMarkerNotWritten = QStringLiteral(
        "History was copied, but completion could not be recorded. Migration will safely retry. ");
    QString legacyCopyNotRemoved = QStringLiteral(
        "The new history was verified, but the obsolete settings file copy could not be "
        "removed.");

    // Notices (latestIssue).
    QString recoveredFromBackup = QStringLiteral(
        "History metadata was damaged and recovered from its last complete backup. The damaged "
        "file was preserved at %1.");
    QString restoredFromRecoveryCopy = QStringLiteral(
        "The primary history metadata was missing and was restored from its recovery copy.");
    QString manifestUnreadable = QStringLiteral(
        "History metadata was unreadable. It was preserved at %1, and Pellora started with an "
        "empty active history.");
    QString recoveryCopyUnreadable = QStringLiteral(
        "History recovery metadata was unreadable. It was preserved at %1, and Pellora started "
        "with an empty active history.");
    QString stagingNotCleanedUp =
        QStringLiteral("An interrupted clipboard write could not be cleaned up: ");
    QString recoveryCopyNotUpdated =
        QStringLiteral("History was saved, but its recovery copy could not be updated: ");
    // The history written whole in the background failed: every change is saved all the same
    // (in the journal), so nothing reads as if a change had failed.
    QString tidyingFailedDiskFull = QStringLiteral(
        "Every change is saved, but the disk is full: new copies may not be kept until there "
        "is free space again.");
    QString tidyingFailed = QStringLiteral(
        "Every change is saved, but the history files could not be brought up to date: ");
    QString manifestTooLarge = QStringLiteral(
        "The history's list of items would pass 4 GB. Delete large items, or set a history "
        "storage limit in the History settings.");
    QString journalPartlyUnreadable = QStringLiteral(
        "The latest history changes were partly damaged: %1 change(s) were restored, and the "
        "damaged part (%2 change(s)) was preserved at %3.");
    QString journalOfAnotherManifest = QStringLiteral(
        "Saved history changes that do not belong to the current history metadata were not "
        "applied. They were preserved at %1.");
    QString journalUnreadable = QStringLiteral(
        "The latest history changes could not be read. They were preserved at %1, and Pellora "
        "opened the history as it was last saved in full.");
    QString duplicateClipsDropped = QStringLiteral(
        "History metadata listed %1 item(s) a second time under the same identifier; only the "
        "first entry of each was kept.");
    QString foldersMadePrivate =
        QStringLiteral("The history folder %1 was open to other users; Pellora made it private.");
    QString unsafeClipsSetAside = QStringLiteral(
        "%1 item(s) named stored files outside their own folder and were set aside. The history "
        "metadata that lists them was preserved at %2.");
    QString representationsMissing = QStringLiteral(
        "%1 stored clipboard representation(s) are missing. Affected items remain visible but "
        "may not restore.");
};

const HistoryStoreTexts &historyStoreTexts();

} // namespace pellora
