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

// Seals in place, so a payload of a gigabyte is not held twice: buffer holds room for the
// nonce (nonceLength bytes) followed by the plaintext, and becomes the combined box under key
// with a fresh random nonce. Throws PortableBackupError::encryptionFailed.
void sealBackupPayloadInPlace(QByteArray &buffer, QByteArrayView key);

// Opens a combined box in place: on success the plaintext follows the nonce in combined (from
// offset nonceLength on, the tag removed). False when the box is too short or does not
// authenticate; combined is then wiped and empty.
bool openBackupPayloadInPlace(QByteArray &combined, QByteArrayView key);

} // namespace pellora
