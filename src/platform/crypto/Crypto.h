#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace pellora {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A running SHA-256: feed the content in order, in as many slices as it comes, then finish.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void update(QByteArrayView bytes);
    Sha256Digest finish();

    static Sha256Digest digest(QByteArrayView bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Each digest byte as two lower-case hexadecimal digits ("%02x"), one text per byte.
QStringList hexByteStrings(const Sha256Digest &digest);
// The 64-digit lower-case text of a digest: hexByteStrings joined without separator.
QString hexDigest(const Sha256Digest &digest);
// hexDigest of the SHA-256 of bytes.
QString sha256Hex(QByteArrayView bytes);

// Bytes from the operating system's secure random source. Throws std::runtime_error when the
// source fails, which callers treat as fatal for the operation at hand.
QByteArray secureRandomBytes(int count);

// Fills bytes from the secure random source. Returns 0 on success, otherwise the source's
// non-zero status code (the library's error code, or 1 when it gave none).
unsigned long fillWithSecureRandomBytes(QByteArray &bytes);

// Overwrites the bytes with zeros in a way the compiler may not optimise away. A buffer shared
// with another QByteArray is left alone (wiping it would first make a private copy).
void wipeBytes(QByteArray &bytes);

// Bytes that must not outlive their use (a password's UTF-8, a derived key): held by one owner
// only and wiped when it goes away.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(qsizetype size);
    // Takes the buffer over (the caller's array is left empty).
    explicit SecretBytes(QByteArray &&bytes);
    ~SecretBytes();
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;

    // The UTF-8 bytes of a text, exactly as given (no trimming, no normalization).
    static SecretBytes utf8Of(const QString &text);

    QByteArrayView view() const { return m_bytes; }
    char *data() { return m_bytes.data(); }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

// PBKDF2 with HMAC-SHA256 as its pseudo-random function: fills every byte of key from the
// password, the salt and the iteration count. Returns 0 on success, otherwise a non-zero
// status code (the library's error code, or 1 when it gave none). On failure the key is wiped.
unsigned long derivePbkdf2HmacSha256(SecretBytes &key, QByteArrayView password, QByteArrayView salt,
                                     std::uint32_t iterations);

// AES-256-GCM with a 12-byte nonce and a 16-byte tag. Inputs of any size (more than 2 GiB
// included) are processed in slices.
struct Aes256Gcm {
    static constexpr qsizetype keyLength = 32;
    static constexpr qsizetype nonceLength = 12;
    static constexpr qsizetype tagLength = 16;

    // ciphertext (as long as plaintext) followed by the tag, appended to *output. Returns false
    // when the library fails (a key of the wrong length included); *output is then unchanged.
    static bool seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                     QByteArrayView additionalData, QByteArray *output);
    // The plaintext of ciphertext-then-tag, or none when the tag does not authenticate the
    // bytes, the key or nonce has the wrong length, or the input is shorter than a tag.
    static std::optional<QByteArray> open(QByteArrayView key, QByteArrayView nonce,
                                          QByteArrayView ciphertextAndTag,
                                          QByteArrayView additionalData);

    // The same in place, for buffers too large to hold twice: seal turns the bytes of buffer
    // from offset on into their ciphertext and appends the tag; open turns ciphertext-then-tag
    // from offset on back into the plaintext (the tag removed). On failure seal leaves the
    // buffer as it was, open wipes and empties it.
    static bool sealInPlace(QByteArrayView key, QByteArrayView nonce, QByteArray &buffer,
                            qsizetype offset, QByteArrayView additionalData);
    static bool openInPlace(QByteArrayView key, QByteArrayView nonce, QByteArray &buffer,
                            qsizetype offset, QByteArrayView additionalData);
};

} // namespace pellora
