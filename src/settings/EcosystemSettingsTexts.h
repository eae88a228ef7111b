#pragma once

#include <QStringView>

namespace pellora::ecosystemSettingsTexts {

// Every text the Ecosystem pane shows of its own; the outcome lines come from the view model.

// Portable backup.
inline constexpr QStringView backupHeading = u"Portable Backup";
inline constexpr QStringView encryptToggle = u"Encrypt with Password";
inline constexpr QStringView passwordField = u"Backup Password";
inline constexpr QStringView exportButton = u"Export Backup…";
inline constexpr QStringView validateButton = u"Validate Import…";
inline constexpr QStringView backupNote =
    u"Import validation is a dry run and does not modify live history. "
    u"Passwords are never stored.";
// The name the save dialog proposes, and the backup file's extension and type.
inline constexpr QStringView proposedFileName = u"Pellora Backup.pellorabackup";
inline constexpr QStringView backupFileExtension = u"pellorabackup";
inline constexpr QStringView backupFileType = u"app.pellora.backup";
inline constexpr QStringView backupFileFilter = u"Pellora Backup (*.pellorabackup)";
inline constexpr QStringView jsonFileFilter = u"JSON (*.json)";

// Import summary.
inline constexpr QStringView summaryHeading = u"Import Summary";
inline constexpr QStringView itemsInBackup = u"Items in backup";
inline constexpr QStringView newItems = u"New items";
inline constexpr QStringView duplicatesToMerge = u"Duplicates to merge";
inline constexpr QStringView representations = u"Representations";
inline constexpr QStringView uncompressedSize = u"Uncompressed size";
inline constexpr QStringView identifiersToReassign = u"Identifiers to reassign";
inline constexpr QStringView cancelImport = u"Cancel";
inline constexpr QStringView importButton = u"Import Validated Backup";

// Private sync. Linux builds have no cloud container: the section says that sync between
// computers is not available here.
inline constexpr QStringView syncHeading = u"Private Sync";
inline constexpr QStringView syncToggle = u"Sync Between My Computers";
inline constexpr QStringView syncNote =
    u"Sync between computers is not available on this system: history stays on this computer. "
    u"No Pellora account or third-party storage.";
inline constexpr QStringView deleteCloudDataButton = u"Delete Cloud Data…";
inline constexpr QStringView deleteConfirmationTitle =
    u"Delete all Pellora data from private cloud storage? Local history will remain on this "
    u"computer.";
inline constexpr QStringView deleteConfirmationAction = u"Delete Cloud Data";
inline constexpr QStringView deleteConfirmationCancel = u"Cancel";

// Automation.
inline constexpr QStringView automationHeading = u"Automation";
inline constexpr QStringView automationNote =
    u"Pellora exposes local actions for latest clip, history search, copy/paste, pinned items "
    u"and snippets, monitoring pause/resume, and recent-history clearing through its D-Bus "
    u"service qen.pellora and the command pellora --intent. Clipboard contents are not used in "
    u"suggested item names.";

} // namespace pellora::ecosystemSettingsTexts
