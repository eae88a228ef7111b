#include "backup/PortableBackupSealing.h"

#include "backup/PortableBackupError.h"

#include <cstring>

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

void sealBackupPayloadInPlace(QByteArray &buffer, QByteArrayView key)
{
    const QByteArray nonce = secureRandomBytesForBackup(Aes256Gcm::nonceLength);
    std::memcpy(buffer.data(), nonce.constData(), std::size_t(nonce.size()));
    if (!Aes256Gcm::sealInPlace(key, nonce, buffer, nonce.size(), authenticatedData()))
        throw PortableBackupError::encryptionFailed(PortableBackupError::sealingFailedReason());
}

bool openBackupPayloadInPlace(QByteArray &combined, QByteArrayView key)
{
    const std::optional<SealedBackupBox> box = SealedBackupBox::fromCombined(combined);
    if (!box) {
        combined.clear();
        return false;
    }
    const QByteArray nonce = box->nonce.toByteArray();
    return Aes256Gcm::openInPlace(key, nonce, combined, nonce.size(), authenticatedData());
}

} // namespace pellora
