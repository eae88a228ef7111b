#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace pellora {

// The texts the Ecosystem settings show after backup and private sync actions, in one place
// so tests can check them.
namespace EcosystemTexts {

inline constexpr QStringView backupValidated =
    u"Backup validated. Review the import summary before continuing.";
// importValidatedBackup with a history store but nothing validated.
inline constexpr QStringView noValidatedBackup =
    u"There is no validated backup to import. Choose a backup file first.";

inline constexpr QStringView syncOn = u"On — private cloud database";
inline constexpr QStringView syncAvailableButOff = u"Available but off";
inline constexpr QStringView syncRequiresProvisioning = u"Not available on this system";
inline constexpr QStringView cloudDataDeletedStatus = u"Cloud data deleted; sync is off";
inline constexpr QStringView cloudDataDeleted =
    u"Private cloud data was deleted. Local history was not changed.";

// "<n> clipboard items exported.", translatable under "backup.items.exported".
QString exportedItemsCountText(std::int64_t count);
// "<n> clipboard items imported.", translatable under "backup.items.imported".
QString importedItemsCountText(std::int64_t count);
// The import message: the imported-count text, then " Merged <m> duplicates.".
QString importedMessage(std::int64_t importedCount, std::int64_t mergedCount);
// The sync status line while sync is off: what a provisioned build and one without a cloud
// container can offer.
QString syncOffStatus(bool provisioned);

} // namespace EcosystemTexts

// The texts of the snippet-expansion exclusions.
namespace SnippetExclusionTexts {
inline constexpr QStringView invalidApplication = u"Choose a valid Linux application.";
// Followed by the reason.
inline constexpr QStringView saveFailedPrefix = u"Could not save snippet exclusions: ";
} // namespace SnippetExclusionTexts

} // namespace pellora
