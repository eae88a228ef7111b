#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace pellora {

struct Sha256::State {
    EVP_MD_CTX *context = nullptr;
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
    m_state->context = EVP_MD_CTX_new();
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is unavailable");
}

Sha256::~Sha256() = default;

void Sha256::update(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        EVP_DigestUpdate(m_state->context, bytes.data(), static_cast<size_t>(bytes.size()));
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, digest.data(), &length);
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
    return digest;
}

Sha256Digest Sha256::digest(QByteArrayView bytes)
{
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

QStringList hexByteStrings(const Sha256Digest &digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    QStringList pieces;
    pieces.reserve(static_cast<qsizetype>(digest.size()));
    for (std::uint8_t byte : digest) {
        const char pair[] = {digits[byte >> 4], digits[byte & 0x0f]};
        pieces.append(QString::fromLatin1(pair, 2));
    }
    return pieces;
}

QString hexDigest(const Sha256Digest &digest)
{
    return hexByteStrings(digest).join(QString());
}

QString sha256Hex(QByteArrayView bytes)
{
    return hexDigest(Sha256::digest(bytes));
}

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("The secure random source failed");
    return bytes;
}

namespace {

// The library's error code for the last failure, never 0.
unsigned long lastLibraryError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    return code != 0 ? code : 1;
}

// The library's buffer lengths are ints: longer inputs go through in slices of this size.
constexpr qsizetype cipherSlice = qsizetype(1) << 30;

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

struct CipherContext {
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(context); } // frees and wipes the key schedule
};

// Runs update over input in slices, writing as many bytes as it reads to output.
template <typename Update>
bool updateInSlices(EVP_CIPHER_CTX *context, Update update, QByteArrayView input,
                    unsigned char *output)
{
    for (qsizetype offset = 0; offset < input.size(); offset += cipherSlice) {
        const int length = int(std::min(cipherSlice, input.size() - offset));
        int written = 0;
        if (update(context, output + offset, &written, bytesOf(input) + offset, length) != 1 ||
            written != length)
            return false;
    }
    return true;
}

bool addAdditionalData(EVP_CIPHER_CTX *context, QByteArrayView additionalData, bool encrypting)
{
    for (qsizetype offset = 0; offset < additionalData.size(); offset += cipherSlice) {
        const int length = int(std::min(cipherSlice, additionalData.size() - offset));
        int written = 0;
        const auto *input = bytesOf(additionalData) + offset;
        const int result = encrypting
                               ? EVP_EncryptUpdate(context, nullptr, &written, input, length)
                               : EVP_DecryptUpdate(context, nullptr, &written, input, length);
        if (result != 1)
            return false;
    }
    return true;
}

bool hasGcmLengths(QByteArrayView key, QByteArrayView nonce)
{
    return key.size() == Aes256Gcm::keyLength && nonce.size() == Aes256Gcm::nonceLength;
}

} // namespace

unsigned long fillWithSecureRandomBytes(QByteArray &bytes)
{
    for (qsizetype offset = 0; offset < bytes.size(); offset += cipherSlice) {
        const int length = int(std::min(cipherSlice, bytes.size() - offset));
        if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()) + offset, length) != 1)
            return lastLibraryError();
    }
    return 0;
}

void wipeBytes(QByteArray &bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
}

SecretBytes::SecretBytes(qsizetype size)
    : m_bytes(size, '\0')
{
}

SecretBytes::SecretBytes(QByteArray &&bytes)
    : m_bytes(std::exchange(bytes, QByteArray()))
{
}

SecretBytes::~SecretBytes()
{
    wipeBytes(m_bytes);
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, QByteArray()))
{
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        wipeBytes(m_bytes);
        m_bytes = std::exchange(other.m_bytes, QByteArray());
    }
    return *this;
}

SecretBytes SecretBytes::utf8Of(const QString &text)
{
    return SecretBytes(text.toUtf8());
}

unsigned long derivePbkdf2HmacSha256(SecretBytes &key, QByteArrayView password, QByteArrayView salt,
                                     std::uint32_t iterations)
{
    if (password.size() > INT_MAX || salt.size() > INT_MAX || key.size() > INT_MAX ||
        iterations == 0 || iterations > std::uint32_t(INT_MAX))
        return 1;
    static constexpr char nothing[] = "";
    const char *passwordBytes = password.isEmpty() ? nothing : password.data();
    const int result = PKCS5_PBKDF2_HMAC(
        passwordBytes, int(password.size()), salt.isEmpty() ? bytesOf(nothing) : bytesOf(salt),
        int(salt.size()), int(iterations), EVP_sha256(), int(key.size()),
        reinterpret_cast<unsigned char *>(key.data()));
    if (result != 1) {
        if (!key.isEmpty())
            OPENSSL_cleanse(key.data(), std::size_t(key.size()));
        return lastLibraryError();
    }
    return 0;
}

bool Aes256Gcm::seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                     QByteArrayView additionalData, QByteArray *output)
{
    const qsizetype start = output->size();
    output->append(plaintext);
    if (sealInPlace(key, nonce, *output, start, additionalData))
        return true;
    output->truncate(start);
    return false;
}

std::optional<QByteArray> Aes256Gcm::open(QByteArrayView key, QByteArrayView nonce,
                                          QByteArrayView ciphertextAndTag,
                                          QByteArrayView additionalData)
{
    QByteArray buffer = ciphertextAndTag.toByteArray();
    if (!openInPlace(key, nonce, buffer, 0, additionalData))
        return std::nullopt;
    return buffer;
}

bool Aes256Gcm::sealInPlace(QByteArrayView key, QByteArrayView nonce, QByteArray &buffer,
                            qsizetype offset, QByteArrayView additionalData)
{
    if (!hasGcmLengths(key, nonce) || offset < 0 || offset > buffer.size())
        return false;
    CipherContext cipher;
    if (!cipher.context ||
        EVP_EncryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_IVLEN, int(nonceLength), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(cipher.context, nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1 ||
        !addAdditionalData(cipher.context, additionalData, true)) {
        ERR_clear_error();
        return false;
    }
    const qsizetype plaintextLength = buffer.size() - offset;
    // The copy the tag needs room for is made first: encrypting in place cannot be undone.
    buffer.reserve(buffer.size() + tagLength);
    auto *bytes = reinterpret_cast<unsigned char *>(buffer.data()) + offset;
    const QByteArrayView plaintext(bytes, plaintextLength);
    unsigned char tag[tagLength];
    int finalLength = 0;
    // Counter mode writes each byte where it read it, so the slices may overlap exactly.
    if (!updateInSlices(cipher.context, EVP_EncryptUpdate, plaintext, bytes) ||
        EVP_EncryptFinal_ex(cipher.context, tag, &finalLength) != 1 || finalLength != 0 ||
        EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_GET_TAG, int(tagLength), tag) != 1) {
        ERR_clear_error();
        return false; // never reached with a valid key: the library does not fail midway
    }
    buffer.append(reinterpret_cast<const char *>(tag), tagLength);
    return true;
}

bool Aes256Gcm::openInPlace(QByteArrayView key, QByteArrayView nonce, QByteArray &buffer,
                            qsizetype offset, QByteArrayView additionalData)
{
    if (!hasGcmLengths(key, nonce) || offset < 0 || buffer.size() - offset < tagLength)
        return false;
    unsigned char tag[tagLength];
    std::memcpy(tag, buffer.constData() + buffer.size() - tagLength, tagLength);
    buffer.truncate(buffer.size() - tagLength);
    auto *bytes = reinterpret_cast<unsigned char *>(buffer.data()) + offset;
    const QByteArrayView ciphertext(bytes, buffer.size() - offset);
    CipherContext cipher;
    int finalLength = 0;
    // The tag is set before the final call, which is the one that checks it.
    const bool opened =
        cipher.context &&
        EVP_DecryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_IVLEN, int(nonceLength), nullptr) ==
            1 &&
        EVP_DecryptInit_ex(cipher.context, nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
        addAdditionalData(cipher.context, additionalData, false) &&
        updateInSlices(cipher.context, EVP_DecryptUpdate, ciphertext, bytes) &&
        EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_TAG, int(tagLength), tag) == 1 &&
        EVP_DecryptFinal_ex(cipher.context, bytes + ciphertext.size(), &finalLength) == 1;
    if (!opened) {
        ERR_clear_error();
        // Nothing of an unauthenticated decryption is left behind.
        wipeBytes(buffer);
        buffer.clear();
        return false;
    }
    return true;
}

} // namespace pellora
