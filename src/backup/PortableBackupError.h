#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <cstdint>

namespace pellora {

// Why a backup could not be written or read. Every case has its user-facing text; a case that
// carries a value appends it to its fixed text.
class PortableBackupError : public Error {
public:
    enum class Case {
        unsupportedVersion,
        invalidRepresentation,
        encryptionFailed,
        invalidEnvelope,
        passwordRequired,
        invalidPasswordOrDamagedArchive,
        archiveTooLarge,
    };

    static PortableBackupError unsupportedVersion(std::int64_t version);
    static PortableBackupError invalidRepresentation(QString reason);
    static PortableBackupError encryptionFailed(QString reason);
    static PortableBackupError invalidEnvelope();
    static PortableBackupError passwordRequired();
    static PortableBackupError invalidPasswordOrDamagedArchive();
    static PortableBackupError archiveTooLarge();

    // The texts invalidRepresentation carries.
    static QString missingOrOversizedMetadataReason();
    static QString emptyPasteboardItemReason();
    static QString sizeMismatchReason();
    static QString digestMismatchReason();

    // The texts encryptionFailed carries.
    static QString randomSourceFailedReason(unsigned long status);
    static QString keyDerivationFailedReason(unsigned long status);
    static QString sealingFailedReason();

    Case errorCase() const { return m_case; }
    // unsupportedVersion
    std::int64_t version() const { return m_version; }
    // invalidRepresentation, encryptionFailed
    const QString &reason() const { return m_reason; }

    QString errorDescription() const override;

    // Same case and equal values.
    friend bool operator==(const PortableBackupError &a, const PortableBackupError &b);

private:
    explicit PortableBackupError(Case errorCase);

    Case m_case;
    std::int64_t m_version = 0;
    QString m_reason;
};

} // namespace pellora
