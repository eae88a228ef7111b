#include "backup/PortableBackupSealing.h"

#include "backup/PortableBackupError.h"

namespace pellora {

namespace {

QByteArrayView authenticatedData()
{
    return QByteArrayView(portableBackupAuthenticatedData,
                          qsizetype(sizeof(portableBackupAuthenticatedData) - 1));
}

} // namespace

QByteArray secureRandomBytesForBackup(qsizetype count)
{
    QByteArray bytes(count, '\0');
    if (const unsigned long status = fillWithSecureRandomBytes(bytes); status != 0)
        throw PortableBackupError::encryptionFailed(
            PortableBackupError::randomSourceFailedReason(status));
    return bytes;
}

std::optional<SealedBackupBox> SealedBackupBox::fromCombined(QByteArrayView combined)
{
    if (combined.size() < minimumLength)
        return std::nullopt;
    return SealedBackupBox{combined.first(Aes256Gcm::nonceLength),
                           combined.sliced(Aes256Gcm::nonceLength)};
}

unsigned long deriveBackupKey(SecretBytes &key, QByteArrayView salt, QByteArrayView password,
                              std::uint32_t iterations)
{
    return derivePbkdf2HmacSha256(key, password, salt, iterations);
}

QByteArray sealBackupPayload(QByteArrayView plaintext, QByteArrayView key)
{
    const QByteArray nonce = secureRandomBytesForBackup(Aes256Gcm::nonceLength);
    QByteArray combined;
    combined.reserve(nonce.size() + plaintext.size() + Aes256Gcm::tagLength);
    combined.append(nonce);
    if (!Aes256Gcm::seal(key, nonce, plaintext, authenticatedData(), &combined))
        throw PortableBackupError::encryptionFailed(PortableBackupError::sealingFailedReason());
    return combined;
}

std::optional<QByteArray> openBackupPayload(QByteArrayView combined, QByteArrayView key)
{
    const std::optional<SealedBackupBox> box = SealedBackupBox::fromCombined(combined);
    if (!box)
        return std::nullopt;
    return Aes256Gcm::open(key, box->nonce, box->ciphertextAndTag, authenticatedData());
}

} // namespace pellora
