#pragma once

#include "backup/BackupImportPlan.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace pellora {

// The rules of the Ecosystem pane, without a window: which password a backup operation gets,
// when its buttons are enabled, and the rows of the import summary.

// The password a backup operation gets from what was typed: trimmed of white space and line
// breaks at both ends, none when nothing is left. Export and validation both go through it, so
// the password that encrypted a file is the one a validation of that file offers again.
std::optional<QString> backupPassword(QStringView typed);
// Export: the typed password while encryption is on, none while it is off.
std::optional<QString> exportPassword(bool encrypts, QStringView typed);
// Validation offers the typed password whether or not encryption is on, so one typed before
// switching encryption off still opens an encrypted file.
std::optional<QString> validationPassword(QStringView typed);

// Export waits for a running backup operation and, while encryption is on, for a password that
// is not only white space (such a password would write a file no validation could open).
bool isExportEnabled(bool operationInProgress, bool encrypts, QStringView typed);
bool isValidateEnabled(bool operationInProgress);

// The sync controls work only where a cloud container is provisioned.
bool areSyncControlsEnabled(bool transportProvisioned);

// A byte total as the desktop's file managers write it ("0 bytes", "1.5 kB", "12.3 MB").
QString fileSizeText(std::int64_t byteCount);

struct ImportSummaryRow {
    QString label;
    QString value;

    friend bool operator==(const ImportSummaryRow &, const ImportSummaryRow &) = default;
};

// The summary's rows in order; counts as plain decimal numbers. "Identifiers to reassign" only
// when some identifier is taken; the collection count is never shown.
QList<ImportSummaryRow> importSummaryRows(const BackupImportSummary &summary);

} // namespace pellora
