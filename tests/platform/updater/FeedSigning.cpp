#include "FeedSigning.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace pellora::test {

struct FeedSigningKey::Key {
    EVP_PKEY *key = nullptr;
    ~Key() { EVP_PKEY_free(key); }
};

FeedSigningKey::FeedSigningKey()
    : m_key(std::make_unique<Key>())
{
    m_key->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!m_key->key)
        throw std::runtime_error("no Ed25519 key");
}

FeedSigningKey::~FeedSigningKey() = default;

QString FeedSigningKey::publicKeyBase64() const
{
    QByteArray raw(32, '\0');
    size_t length = static_cast<size_t>(raw.size());
    EVP_PKEY_get_raw_public_key(m_key->key, reinterpret_cast<unsigned char *>(raw.data()), &length);
    return QString::fromLatin1(raw.toBase64());
}

QByteArray FeedSigningKey::sign(const QByteArray &message) const
{
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const bool signedOk =
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->key) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size())) == 1;
    EVP_MD_CTX_free(context);
    if (!signedOk)
        throw std::runtime_error("signing failed");
    return signature;
}

QByteArray FeedSigningKey::envelope(const QByteArray &document) const
{
    return envelopeOf(document, sign(document));
}

QByteArray feedDocument(const QString &version)
{
    return QByteArrayLiteral("{\"downloadPage\": \"https://updates.example.org/pellora/download\""
                             ", \"releaseNotes\": \"https://updates.example.org/pellora/notes\""
                             ", \"version\": \"") +
           version.toUtf8() + QByteArrayLiteral("\"}\n");
}

QByteArray envelopeOf(const QByteArray &document, const QByteArray &signature)
{
    return QByteArrayLiteral("{\"document\":\"") + document.toBase64() +
           QByteArrayLiteral("\",\"signature\":\"") + signature.toBase64() +
           QByteArrayLiteral("\"}");
}

} // namespace pellora::test
