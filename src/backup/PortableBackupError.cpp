#include "backup/PortableBackupError.h"

#include <utility>

namespace pellora {

namespace {

// Every text the backup engine shows, in one place.
struct PortableBackupErrorTexts {
    QString unsupportedVersion = QStringLiteral("This backup uses unsupported format version %1.");
    QString invalidRepresentation =
        QStringLiteral("The backup contains an invalid representation: ");
    QString encryptionFailed = QStringLiteral("The backup could not be encrypted: ");
    QString invalidEnvelope = QStringLiteral("This is not a valid Pellora backup.");
    QString passwordRequired = QStringLiteral("Enter the password used to encrypt this backup.");
    QString invalidPasswordOrDamagedArchive =
        QStringLiteral("The password is incorrect or the encrypted backup is damaged.");
    QString archiveTooLarge = QStringLiteral("The backup exceeds Pellora's safe import limits.");

    QString missingOrOversizedMetadata =
        QStringLiteral("required metadata is missing or too large");
    QString emptyPasteboardItem = QStringLiteral("an item has no representations");
    QString sizeMismatch = QStringLiteral("size metadata does not match payload");
    QString digestMismatch = QStringLiteral("SHA-256 verification failed");

    QString randomSourceFailed = QStringLiteral("Secure random data is unavailable (%1).");
    QString keyDerivationFailed = QStringLiteral("Password key derivation failed (%1).");
    QString sealingFailed = QStringLiteral("AES-GCM did not produce a portable payload.");
};

const PortableBackupErrorTexts &texts()
{
    static const PortableBackupErrorTexts table;
    return table;
}

} // namespace

PortableBackupError::PortableBackupError(Case errorCase)
    : m_case(errorCase)
{
}

PortableBackupError PortableBackupError::unsupportedVersion(std::int64_t version)
{
    PortableBackupError error(Case::unsupportedVersion);
    error.m_version = version;
    return error;
}

PortableBackupError PortableBackupError::invalidRepresentation(QString reason)
{
    PortableBackupError error(Case::invalidRepresentation);
    error.m_reason = std::move(reason);
    return error;
}

PortableBackupError PortableBackupError::encryptionFailed(QString reason)
{
    PortableBackupError error(Case::encryptionFailed);
    error.m_reason = std::move(reason);
    return error;
}

PortableBackupError PortableBackupError::invalidEnvelope()
{
    return PortableBackupError(Case::invalidEnvelope);
}

PortableBackupError PortableBackupError::passwordRequired()
{
    return PortableBackupError(Case::passwordRequired);
}

PortableBackupError PortableBackupError::invalidPasswordOrDamagedArchive()
{
    return PortableBackupError(Case::invalidPasswordOrDamagedArchive);
}

PortableBackupError PortableBackupError::archiveTooLarge()
{
    return PortableBackupError(Case::archiveTooLarge);
}

QString PortableBackupError::missingOrOversizedMetadataReason()
{
    return texts().missingOrOversizedMetadata;
}

QString PortableBackupError::emptyPasteboardItemReason()
{
    return texts().emptyPasteboardItem;
}

QString PortableBackupError::sizeMismatchReason()
{
    return texts().sizeMismatch;
}

QString PortableBackupError::digestMismatchReason()
{
    return texts().digestMismatch;
}

QString PortableBackupError::randomSourceFailedReason(unsigned long status)
{
    return texts().randomSourceFailed.arg(QString::number(status));
}

QString PortableBackupError::keyDerivationFailedReason(unsigned long status)
{
    return texts().keyDerivationFailed.arg(QString::number(status));
}

QString PortableBackupError::sealingFailedReason()
{
    return texts().sealingFailed;
}

QString PortableBackupError::errorDescription() const
{
    switch (m_case) {
    case Case::unsupportedVersion:
        return texts().unsupportedVersion.arg(QString::number(m_version));
    case Case::invalidRepresentation:
        return texts().invalidRepresentation + m_reason;
    case Case::encryptionFailed:
        return texts().encryptionFailed + m_reason;
    case Case::invalidEnvelope:
        return texts().invalidEnvelope;
    case Case::passwordRequired:
        return texts().passwordRequired;
    case Case::invalidPasswordOrDamagedArchive:
        return texts().invalidPasswordOrDamagedArchive;
    case Case::archiveTooLarge:
        return texts().archiveTooLarge;
    }
    return {};
}

bool operator==(const PortableBackupError &a, const PortableBackupError &b)
{
    return a.m_case == b.m_case && a.m_version == b.m_version && a.m_reason == b.m_reason;
}

} // namespace pellora
