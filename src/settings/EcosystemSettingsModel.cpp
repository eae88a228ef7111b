#include "settings/EcosystemSettingsModel.h"

#include "model/Snippets.h"
#include "settings/EcosystemSettingsTexts.h"

#include <QLocale>

namespace pellora {

namespace texts = ecosystemSettingsTexts;

std::optional<QString> backupPassword(QStringView typed)
{
    return trimmedNonEmpty(typed);
}

std::optional<QString> exportPassword(bool encrypts, QStringView typed)
{
    if (!encrypts)
        return std::nullopt;
    return backupPassword(typed);
}

std::optional<QString> validationPassword(QStringView typed)
{
    return backupPassword(typed);
}

bool isExportEnabled(bool operationInProgress, bool encrypts, QStringView typed)
{
    if (operationInProgress)
        return false;
    return !encrypts || backupPassword(typed).has_value();
}

bool isValidateEnabled(bool operationInProgress)
{
    return !operationInProgress;
}

bool areSyncControlsEnabled(bool transportProvisioned)
{
    return transportProvisioned;
}

QString fileSizeText(std::int64_t byteCount)
{
    return QLocale().formattedDataSize(byteCount, 1, QLocale::DataSizeSIFormat);
}

QList<ImportSummaryRow> importSummaryRows(const BackupImportSummary &summary)
{
    const auto count = [](std::int64_t value) { return QString::number(value); };
    QList<ImportSummaryRow> rows{
        {texts::itemsInBackup.toString(), count(summary.archiveItemCount)},
        {texts::newItems.toString(), count(summary.newItemCount)},
        {texts::duplicatesToMerge.toString(), count(summary.duplicateItemCount)},
        {texts::representations.toString(), count(summary.representationCount)},
        {texts::uncompressedSize.toString(), fileSizeText(summary.uncompressedByteCount)},
    };
    if (summary.identifierCollisionCount > 0)
        rows.append(
            {texts::identifiersToReassign.toString(), count(summary.identifierCollisionCount)});
    return rows;
}

} // namespace pellora
