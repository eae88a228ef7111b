#include "backup/PortableBackupService.h"

#include "backup/PortableBackupError.h"

namespace pellora {

QByteArray PortableBackupService::exportArchive(const QList<ClipboardItem> &,
                                                const std::optional<QString> &) const
{
    throw PortableBackupError::encryptionFailed(QStringLiteral("not yet available"));
}

BackupImportPlan PortableBackupService::validateArchive(QByteArrayView,
                                                        const std::optional<QString> &,
                                                        const QList<ClipboardItem> &) const
{
    throw PortableBackupError::invalidEnvelope();
}

QByteArray PortableBackupService::readArchiveFile(const FileSystem &, const QString &) const
{
    throw PortableBackupError::invalidEnvelope();
}

} // namespace pellora
