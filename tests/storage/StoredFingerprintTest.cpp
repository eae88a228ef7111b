#include "storage/StoredFingerprint.h"

#include "model/ContentFingerprint.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QString digest =
    QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");

// A manifest may hold any fingerprint, of today's form or an earlier one: each gives back
// exactly itself, from UTF-16 and from UTF-8, and hashes and compares as its text.
TEST(StoredFingerprint, EveryTextGivesBackItselfAndComparesAsText)
{
    const QString texts[] = {
        dataFingerprint(u"text", "hello").prepend(u"0[").append(u']'),
        QStringLiteral("0[image:9223372036854775807:") + digest + u']',
        QStringLiteral("0[file:0:") + digest + u']',
        QStringLiteral("0[text:9223372036854775808:") + digest + u']',
        QStringLiteral("0[text:05:") + digest + u']',
        QStringLiteral("0[text:-5:") + digest + u']',
        QStringLiteral("0[text:5:") + digest.toUpper() + u']',
        QStringLiteral("0[text:5:") + digest + QStringLiteral("]||1[text:5:") + digest + u']',
        QStringLiteral("0[file:5:") + digest + QStringLiteral("|file:5:") + digest + u']',
        QStringLiteral("0[public.rtf:5:") + digest + u']',
        QStringLiteral("1[text:5:") + digest + u']',
        QStringLiteral("0[text:5:x]"),
        QString(),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const StoredFingerprint fromText(text);
        EXPECT_EQ(fromText.toString(), text);
        StoredFingerprint::TextBuffer buffer;
        EXPECT_EQ(fromText.text(buffer), text);
        const StoredFingerprint fromUtf8 = StoredFingerprint::fromUtf8(text.toStdString());
        EXPECT_EQ(fromUtf8, fromText);
        EXPECT_EQ(qHash(fromUtf8, 3), qHash(fromText, 3));
        EXPECT_EQ(fromText.startsWith(u"0[image:"), text.startsWith(u"0[image:"));
        for (const QString &other : texts) {
            if (other != text)
                EXPECT_NE(StoredFingerprint(other), fromText) << other.toStdString();
        }
    }
}

} // namespace
} // namespace pellora
