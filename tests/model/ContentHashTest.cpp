#include "model/ContentHash.h"

#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QString helloDigest =
    QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");

TEST(ContentHash, TheDigestOfBytesSpellsTheirLowerCaseHexadecimalSha256)
{
    EXPECT_EQ(ContentHash::of("hello").toString(), helloDigest);
    EXPECT_EQ(ContentHash::of("hello"), ContentHash(helloDigest));
    EXPECT_EQ(ContentHash::of({}).toString(), sha256Hex({}));
    EXPECT_NE(ContentHash::of("hello"), ContentHash::of("hellp"));
}

// A manifest may hold any text: each one gives back exactly itself, from UTF-16 and from UTF-8,
// and compares equal only to the same text.
TEST(ContentHash, EveryTextGivesBackItselfAndComparesAsText)
{
    const QString texts[] = {
        helloDigest,
        helloDigest.toUpper(),
        helloDigest.left(63),
        helloDigest + u'0',
        helloDigest.left(63) + u'g',
        helloDigest.left(63) + QChar(0x0130),
        QString(),
        QStringLiteral("h"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const ContentHash fromText(text);
        EXPECT_EQ(fromText.toString(), text);
        ContentHash::TextBuffer buffer;
        EXPECT_EQ(fromText.text(buffer), text);
        const ContentHash fromUtf8 = ContentHash::fromUtf8(text.toStdString());
        EXPECT_EQ(fromUtf8, fromText);
        EXPECT_EQ(qHash(fromUtf8, 7), qHash(fromText, 7));
        for (const QString &other : texts) {
            if (other != text)
                EXPECT_NE(ContentHash(other), fromText) << other.toStdString();
        }
    }
}

} // namespace
} // namespace pellora
