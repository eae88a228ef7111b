#include "model/SearchNormalization.h"

#include "ItemFixtures.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

QStringList toStrings(const QList<QStringView> &pieces)
{
    QStringList strings;
    for (QStringView piece : pieces)
        strings.append(piece.toString());
    return strings;
}

TEST(SplitOnWhitespace, LimitsAndEmptyPieces)
{
    const QString text = QStringLiteral(" a\tb\n\nc ");
    EXPECT_EQ(toStrings(splitOnWhitespace(text)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(toStrings(splitOnWhitespace(text, 1, false)), QStringList({"", "a\tb\n\nc "}));
    EXPECT_EQ(toStrings(splitOnWhitespace(text, 2, true)), QStringList({"a", "b", "\nc "}));
    EXPECT_EQ(toStrings(splitOnWhitespace(text, 0, true)), QStringList({text}));
    EXPECT_EQ(toStrings(splitOnWhitespace(u"a  b", 10, false)), QStringList({"a", "", "b"}));
    EXPECT_EQ(toStrings(splitOnWhitespace(u"")), QStringList());
    EXPECT_EQ(toStrings(splitOnWhitespace(u"", 5, false)), QStringList({""}));
    EXPECT_EQ(toStrings(splitOnWhitespace(u"   ")), QStringList());
}

TEST(SplitOnWhitespace, UnicodeSeparatorsAndUserPerceivedCharacters)
{
    // No-break space, line separator, ideographic space and NEL separate; a zero-width space
    // does not.
    EXPECT_EQ(toStrings(splitOnWhitespace(u"a\u00A0b\u2028c\u3000d\u0085e\u200Bf")),
              QStringList({"a", "b", "c", "d", "e\u200Bf"}));
    // CR LF is one separator, so keeping empty pieces gives none between them.
    EXPECT_EQ(toStrings(splitOnWhitespace(u"a\r\nb", 10, false)), QStringList({"a", "b"}));
    EXPECT_EQ(toStrings(splitOnWhitespace(u"a\n\rb", 10, false)), QStringList({"a", "", "b"}));
    // A combining mark on a space belongs to that separator; on a letter it stays in the word.
    EXPECT_EQ(toStrings(splitOnWhitespace(u"e\u0301 \u0301x")), QStringList({"e\u0301", "x"}));
}

TEST(NormalizedForSearch, FoldsLowerCasesAndCollapsesWhitespace)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"Héllo ＷＯＲＬＤ", u"hello world"},
        {u"  WEEKLY\tplan \r\n notes  ", u"weekly plan notes"},
        {u"Cafe\u0301 Straße", u"cafe strasse"},
        {u"Rich Text", u"rich text"},
        {u"", u""},
        {u" \n\t ", u""},
        {u"ﬁle ＡＢＣ１２３", u"file abc123"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(QString::fromUtf16(test.text).toStdString());
        EXPECT_EQ(normalizedForSearch(test.text, english), QString::fromUtf16(test.expected));
    }
}

TEST(NormalizedForSearch, AsciiAndUnicodePathsAgree)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The same words with and without a character that leaves the ASCII path.
    EXPECT_EQ(normalizedForSearch(u"Quick BROWN\tfox\u00A0", english), u"quick brown fox");
    EXPECT_EQ(normalizedForSearch(u"Quick BROWN\tfox ", english), u"quick brown fox");
    // Under a Turkish locale the capital I folds the Turkic way even in ASCII text.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    EXPECT_EQ(normalizedForSearch(u"ISTANBUL", turkish), u"ıstanbul");
}

} // namespace
} // namespace pellora
