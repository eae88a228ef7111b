// The signed feed format: what a signature must cover, what a document must hold, and how
// versions compare.
#include "platform/updater/UpdateFeed.h"
#include "FeedSigning.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::envelopeOf;
using test::feedDocument;
using test::FeedSigningKey;

UpdaterError::Kind refusal(QByteArrayView envelope, const QString &key)
{
    try {
        verifiedFeedDocument(envelope, key);
    } catch (const UpdaterError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "the feed was believed";
    return UpdaterError::Kind::noUpdateFound;
}

TEST(UpdateFeedTest, SignedDocumentIsBelieved)
{
    const FeedSigningKey key;
    const UpdateFeedDocument document = verifiedFeedDocument(
        key.envelope(feedDocument(QStringLiteral("2.10.1"))), key.publicKeyBase64());
    EXPECT_EQ(document.version, QStringLiteral("2.10.1"));
    EXPECT_EQ(document.downloadPage,
              QUrl(QStringLiteral("https://updates.example.org/pellora/download")));
    EXPECT_EQ(document.releaseNotes,
              QUrl(QStringLiteral("https://updates.example.org/pellora/notes")));
}

TEST(UpdateFeedTest, AnythingNotSignedByTheKeyIsRefused)
{
    const FeedSigningKey key;
    const FeedSigningKey otherKey;
    const QByteArray document = feedDocument(QStringLiteral("9.0"));
    QByteArray altered = document;
    altered.replace("9.0", "9.1");
    QByteArray flipped = key.sign(document);
    flipped[10] = static_cast<char>(flipped[10] ^ 1);

    EXPECT_EQ(refusal(otherKey.envelope(document), key.publicKeyBase64()),
              UpdaterError::Kind::signatureInvalid);
    EXPECT_EQ(refusal(envelopeOf(altered, key.sign(document)), key.publicKeyBase64()),
              UpdaterError::Kind::signatureInvalid);
    EXPECT_EQ(refusal(envelopeOf(document, flipped), key.publicKeyBase64()),
              UpdaterError::Kind::signatureInvalid);
    EXPECT_EQ(refusal(envelopeOf(document, key.sign(document).left(63)), key.publicKeyBase64()),
              UpdaterError::Kind::signatureInvalid);
    EXPECT_EQ(refusal(QByteArrayLiteral("{\"document\":\"") + document.toBase64() + "\"}",
                      key.publicKeyBase64()),
              UpdaterError::Kind::signatureInvalid);
}

TEST(UpdateFeedTest, UnreadableEnvelopesAndSignedNonsenseAreInvalid)
{
    const FeedSigningKey key;
    const QString publicKey = key.publicKeyBase64();
    const QByteArray unreadable[] = {
        QByteArray(),
        QByteArrayLiteral("<html>Not found</html>"),
        QByteArrayLiteral("[1, 2]"),
        QByteArrayLiteral("{\"document\": 7, \"signature\": \"\"}"),
        QByteArrayLiteral("{\"document\": \"not base64!\", \"signature\": \"\"}"),
        QByteArray("\x00\xff\xfe garbage", 11),
    };
    for (const QByteArray &envelope : unreadable)
        EXPECT_EQ(refusal(envelope, publicKey), UpdaterError::Kind::feedInvalid) << envelope.data();

    const QByteArray signedNonsense[] = {
        QByteArrayLiteral("not json"),
        QByteArrayLiteral("{\"downloadPage\": \"https://example.org/d\"}"),
        QByteArrayLiteral("{\"version\": \"2.x\", \"downloadPage\": \"https://example.org/d\"}"),
        QByteArrayLiteral("{\"version\": \"2.0\", \"downloadPage\": \"http://example.org/d\"}"),
        QByteArrayLiteral("{\"version\": \"2.0\", \"downloadPage\": \"file:///usr/bin/x\"}"),
        QByteArrayLiteral("{\"version\": \"2.0\", \"downloadPage\": \"https://example.org/d\", "
                          "\"releaseNotes\": \"javascript:alert(1)\"}"),
    };
    for (const QByteArray &document : signedNonsense) {
        EXPECT_EQ(refusal(key.envelope(document), publicKey), UpdaterError::Kind::feedInvalid)
            << document.data();
    }
}

TEST(UpdateFeedTest, KeyMustBeThirtyTwoBytesOfBase64)
{
    const FeedSigningKey key;
    const QByteArray envelope = key.envelope(feedDocument(QStringLiteral("2.0")));
    for (const QString &bad : {QString(), QStringLiteral("AAAA"), key.publicKeyBase64().chopped(2),
                               QStringLiteral("ünïcode")}) {
        EXPECT_FALSE(isValidPublicKey(bad)) << bad.toStdString();
        EXPECT_EQ(refusal(envelope, bad), UpdaterError::Kind::feedConfigurationInvalid);
    }
    EXPECT_TRUE(isValidPublicKey(key.publicKeyBase64()));
}

TEST(UpdateFeedTest, VersionsCompareByNumericComponents)
{
    struct Case {
        const char *left;
        const char *right;
        int order;
    };
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"2", "2.0.0", 0},   {"2.0.1", "2", 1},
        {"0.9.9", "1", -1}, {"10.0", "9.99", 1}, {"1.2.3", "1.2.3", 0},
    };
    for (const Case &c : cases) {
        const auto left = parseVersion(QString::fromLatin1(c.left));
        const auto right = parseVersion(QString::fromLatin1(c.right));
        ASSERT_TRUE(left && right) << c.left << " " << c.right;
        EXPECT_EQ(compareVersionComponents(*left, *right), c.order) << c.left << " " << c.right;
    }
    for (const char *bad : {"", "1.", ".1", "1..2", "v1", "1.2-beta", "1 .2", "1234567890123456789",
                            "1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1"})
        EXPECT_FALSE(parseVersion(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateFeedTest, FeedAddressMustBeHttps)
{
    EXPECT_TRUE(feedUrl(QStringLiteral("https://updates.example.org/feed.json")));
    for (const char *bad : {"", "http://updates.example.org/feed.json", "file:///tmp/feed.json",
                            "https:///feed.json", "updates.example.org/feed.json"})
        EXPECT_FALSE(feedUrl(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateFeedTest, FeedIsConfiguredOnlyWithAnAddressAndAKey)
{
    const QString address = QStringLiteral("https://updates.example.org/feed.json");
    const QString key = FeedSigningKey().publicKeyBase64();
    EXPECT_TRUE((UpdateFeedConfiguration{address, key}.isConfigured()));
    EXPECT_FALSE((UpdateFeedConfiguration{QString(), key}.isConfigured()));
    EXPECT_FALSE((UpdateFeedConfiguration{address, QString()}.isConfigured()));
    EXPECT_FALSE(UpdateFeedConfiguration{}.isConfigured());
}

TEST(UpdateFeedTest, BuildConfigurationIsEitherAbsentOrUsable)
{
    const UpdateFeedConfiguration built = UpdateFeedConfiguration::fromBuild();
    if (built.isConfigured()) {
        EXPECT_TRUE(feedUrl(built.feedAddress)) << built.feedAddress.toStdString();
        EXPECT_TRUE(isValidPublicKey(built.publicKey)) << built.publicKey.toStdString();
    }
    EXPECT_TRUE(parseVersion(runningApplicationVersion()))
        << runningApplicationVersion().toStdString();
}

TEST(UpdateFeedTest, EveryFailureHasItsCodeAndText)
{
    struct Case {
        UpdaterError::Kind kind;
        int code;
        const char *text;
    };
    const Case cases[] = {
        {UpdaterError::Kind::noUpdateFound, 1001, "No newer version of Pellora is available."},
        {UpdaterError::Kind::feedDownloadFailed, 2001,
         "The update information could not be downloaded."},
        {UpdaterError::Kind::signatureInvalid, 3001,
         "The update information is not signed with Pellora's key."},
        {UpdaterError::Kind::feedInvalid, 3002, "The update information is not valid."},
        {UpdaterError::Kind::feedConfigurationInvalid, 4001,
         "The update feed address or its public key is not valid."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpdaterError(c.kind).code(), c.code);
        EXPECT_EQ(UpdaterError(c.kind).errorDescription(), QString::fromUtf8(c.text));
    }
}

} // namespace
} // namespace pellora
