#include "model/ContentHash.h"

#include "model/SpelledTextChecks.h"
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QString helloDigest =
    QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");

TEST(ContentHash, TheDigestOfBytesSpellsTheirLowerCaseHexadecimalSha256)
{
    EXPECT_EQ(contentHashOf("hello").toString(), helloDigest);
    EXPECT_EQ(contentHashOf("hello"), ContentHash(helloDigest));
    EXPECT_TRUE(ContentHash(helloDigest).value());
    EXPECT_EQ(contentHashOf({}).toString(), sha256Hex({}));
    EXPECT_NE(contentHashOf("hello"), contentHashOf("hellp"));
}

TEST(ContentHash, EveryTextGivesBackItselfAndComparesAsText)
{
    spelledtext::expectEachTextGivesBackItself<ContentHash>({
        helloDigest,
        helloDigest.toUpper(),
        helloDigest.left(63),
        helloDigest + u'0',
        helloDigest.left(63) + u'g',
        helloDigest.left(63) + QChar(0x0130),
        QString(),
        QStringLiteral("h"),
    });
}

} // namespace
} // namespace pellora
