#include "platform/updater/UpdateFeed.h"

#include "platform/json/Json.h"

#include <openssl/evp.h>

#include <memory>

// PELLORA_UPDATE_FEED_URL and PELLORA_UPDATE_PUBLIC_KEY come from the build
// (src/platform/updater/CMakeLists.txt).

namespace pellora {

namespace {

constexpr qsizetype ed25519PublicKeyBytes = 32;
constexpr qsizetype ed25519SignatureBytes = 64;
constexpr qsizetype maximumVersionComponents = 16;
constexpr qsizetype maximumComponentDigits = 18;

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

bool ed25519SignatureMatches(const QByteArray &publicKey, const QByteArray &signature,
                             QByteArrayView message)
{
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        static_cast<size_t>(publicKey.size())));
    std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    if (!key || !context)
        return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.data()),
                            static_cast<size_t>(message.size())) == 1;
}

QByteArray decodedPublicKey(const QString &publicKey)
{
    const std::optional<QByteArray> key = json::decodeBase64Strictly(publicKey.toLatin1());
    if (!key || key->size() != ed25519PublicKeyBytes)
        throw UpdaterError(UpdaterError::Kind::feedConfigurationInvalid);
    return *key;
}

std::optional<QString> stringMember(const json::Value &object, const char *key)
{
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    return QString::fromStdString(member->get<std::string>());
}

std::optional<QUrl> httpsUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

json::Value parsedObject(QByteArrayView bytes)
{
    try {
        json::Value value = json::parseJson(bytes, {.allowFragments = false, .maxDepth = 16});
        if (value.is_object())
            return value;
    } catch (const json::JsonParseError &) {
    }
    throw UpdaterError(UpdaterError::Kind::feedInvalid);
}

UpdateFeedDocument documentFrom(QByteArrayView bytes)
{
    const json::Value object = parsedObject(bytes);
    const std::optional<QString> version = stringMember(object, "version");
    const std::optional<QString> downloadPage = stringMember(object, "downloadPage");
    if (!version || !parseVersion(*version) || !downloadPage)
        throw UpdaterError(UpdaterError::Kind::feedInvalid);
    UpdateFeedDocument document{*version, {}, {}};
    const std::optional<QUrl> page = httpsUrl(*downloadPage);
    if (!page)
        throw UpdaterError(UpdaterError::Kind::feedInvalid);
    document.downloadPage = *page;
    if (object.contains("releaseNotes")) {
        const std::optional<QString> notes = stringMember(object, "releaseNotes");
        const std::optional<QUrl> notesUrl = notes ? httpsUrl(*notes) : std::nullopt;
        if (!notesUrl)
            throw UpdaterError(UpdaterError::Kind::feedInvalid);
        document.releaseNotes = *notesUrl;
    }
    return document;
}

} // namespace

UpdateFeedConfiguration UpdateFeedConfiguration::fromBuild()
{
    return {QStringLiteral(PELLORA_UPDATE_FEED_URL), QStringLiteral(PELLORA_UPDATE_PUBLIC_KEY)};
}

std::optional<std::vector<std::uint64_t>> parseVersion(QStringView version)
{
    const QList<QStringView> parts = version.split(u'.');
    if (parts.size() > maximumVersionComponents)
        return std::nullopt;
    std::vector<std::uint64_t> components;
    for (QStringView part : parts) {
        if (part.isEmpty() || part.size() > maximumComponentDigits)
            return std::nullopt;
        std::uint64_t number = 0;
        for (QChar digit : part) {
            if (digit < u'0' || digit > u'9')
                return std::nullopt;
            number = number * 10 + static_cast<std::uint64_t>(digit.unicode() - u'0');
        }
        components.push_back(number);
    }
    return components;
}

int compareVersionComponents(const std::vector<std::uint64_t> &left,
                             const std::vector<std::uint64_t> &right)
{
    const std::size_t count = std::max(left.size(), right.size());
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint64_t a = index < left.size() ? left[index] : 0;
        const std::uint64_t b = index < right.size() ? right[index] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

UpdateFeedDocument verifiedFeedDocument(QByteArrayView envelope, const QString &publicKey)
{
    const QByteArray key = decodedPublicKey(publicKey);
    const json::Value object = parsedObject(envelope);
    const std::optional<QString> documentText = stringMember(object, "document");
    const std::optional<QByteArray> document =
        documentText ? json::decodeBase64Strictly(documentText->toLatin1()) : std::nullopt;
    if (!document)
        throw UpdaterError(UpdaterError::Kind::feedInvalid);
    const std::optional<QString> signatureText = stringMember(object, "signature");
    const std::optional<QByteArray> signature =
        signatureText ? json::decodeBase64Strictly(signatureText->toLatin1()) : std::nullopt;
    if (!signature || signature->size() != ed25519SignatureBytes ||
        !ed25519SignatureMatches(key, *signature, *document))
        throw UpdaterError(UpdaterError::Kind::signatureInvalid);
    return documentFrom(*document);
}

bool isValidPublicKey(const QString &publicKey)
{
    try {
        decodedPublicKey(publicKey);
        return true;
    } catch (const UpdaterError &) {
        return false;
    }
}

std::optional<QUrl> feedUrl(const QString &feedAddress)
{
    return httpsUrl(feedAddress);
}

} // namespace pellora
