#pragma once

#include "platform/crypto/Crypto.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace pellora {

// The additional authenticated data of every sealed backup payload, at sealing and at
// opening. A backup sealed with any other text does not open (it reads as a wrong password or
// a damaged file), so backups move only between installations that use this same text.
// NEVER CHANGE IT: every encrypted backup ever written depends on it.
inline constexpr char portableBackupAuthenticatedData[] = "com.pellora.portable-backup.v1";

// A sealed payload as the file carries it: the 12-byte nonce, the ciphertext (as long as the
// plaintext) and the 16-byte tag, in that order.
struct SealedBackupBox {
    static constexpr qsizetype minimumLength = Aes256Gcm::nonceLength + Aes256Gcm::tagLength;

    QByteArrayView nonce;
    QByteArrayView ciphertextAndTag;

    // Splits the combined bytes (which must outlive the box); none when they are fewer than
    // minimumLength.
    static std::optional<SealedBackupBox> fromCombined(QByteArrayView combined);
};

// count bytes from the system's secure random source. Throws
// PortableBackupError::encryptionFailed with the source's status code.
QByteArray secureRandomBytesForBackup(qsizetype count);

// Fills key (32 bytes) from the password's bytes with PBKDF2-HMAC-SHA256. Returns 0 on
// success, otherwise the key-derivation status code.
unsigned long deriveBackupKey(SecretBytes &key, QByteArrayView salt, QByteArrayView password,
                              std::uint32_t iterations);

// Seals plaintext under key with a fresh random nonce: the combined box. Throws
// PortableBackupError::encryptionFailed.
QByteArray sealBackupPayload(QByteArrayView plaintext, QByteArrayView key);

// The plaintext of a combined box, or none when it is too short or does not authenticate.
std::optional<QByteArray> openBackupPayload(QByteArrayView combined, QByteArrayView key);

} // namespace pellora
