// The update feed as a server (or someone between) may send it. An input that starts with "="
// is the whole envelope after it, checked against a key that signed none of them; any other
// input is the document, signed here with a test key, so the document reader behind the
// signature check is reached too.

#include "FuzzSupport.h"

#include "platform/updater/UpdateFeed.h"
#include "platform/updater/Updater.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {

// A fixed test key: its private half signs the generated envelopes.
constexpr std::array<unsigned char, 32> privateKeyBytes = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

struct KeyDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

EVP_PKEY *testKey()
{
    static std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, privateKeyBytes.data(), privateKeyBytes.size()));
    return key.get();
}

QString publicKeyText()
{
    std::array<unsigned char, 32> publicKey{};
    std::size_t length = publicKey.size();
    EVP_PKEY_get_raw_public_key(testKey(), publicKey.data(), &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(publicKey.data()), qsizetype(length)).toBase64());
}

QByteArray signature(const QByteArray &document)
{
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    std::array<unsigned char, 64> signatureBytes{};
    std::size_t length = signatureBytes.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, testKey()) != 1 ||
        EVP_DigestSign(context.get(), signatureBytes.data(), &length,
                       reinterpret_cast<const unsigned char *>(document.constData()),
                       std::size_t(document.size())) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(signatureBytes.data()), qsizetype(length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    static const QString publicKey = publicKeyText();
    const QByteArray input = fuzz::bytesOf(data, size).toByteArray();
    QByteArray envelope = input.sliced(qMin<qsizetype>(1, input.size()));
    if (!input.startsWith('='))
        envelope = QByteArrayLiteral("{\"document\":\"") + input.toBase64() +
                   QByteArrayLiteral("\",\"signature\":\"") + signature(input).toBase64() +
                   QByteArrayLiteral("\"}");
    fuzz::expectingOwnErrors([&] { (void)verifiedFeedDocument(envelope, publicKey); });
    return 0;
}
