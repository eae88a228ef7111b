#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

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

} // namespace pellora
