#include "storage/StoredFingerprint.h"

#include "model/ContentFingerprint.h"
#include "model/SpelledTextChecks.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QString digest =
    QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");

// A manifest may hold any fingerprint, of today's form or an earlier one: each gives back
// exactly itself, from UTF-16 and from UTF-8, and hashes and compares as its text.
TEST(StoredFingerprint, EveryTextGivesBackItselfAndComparesAsText)
{
    const QList<QString> texts = {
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
    spelledtext::expectEachTextGivesBackItself<StoredFingerprint>(texts);
    for (const QString &text : texts) {
        EXPECT_EQ(StoredFingerprint(text).startsWith(u"0[image:"), text.startsWith(u"0[image:"))
            << text.toStdString();
    }
    // Today's fingerprints of one item are held compactly.
    EXPECT_TRUE(StoredFingerprint(texts[0]).value());
    EXPECT_FALSE(StoredFingerprint(texts[4]).value());
}

} // namespace
} // namespace pellora
