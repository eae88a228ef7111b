#include "platform/text/Text.h"

#include <gtest/gtest.h>

namespace pellora::text {
namespace {

struct Conversion {
    QString input;
    QString expected;
};

// Test names carry this text, so control characters are written as escapes.
void PrintTo(const Conversion &c, std::ostream *os)
{
    QString shown = c.input;
    shown.replace(u'\r', u"\\r"_qs).replace(u'\n', u"\\n"_qs).replace(u'\t', u"\\t"_qs);
    *os << shown.toStdString();
}

class FoldForSearchTest : public testing::TestWithParam<Conversion> {};

TEST_P(FoldForSearchTest, FoldsCaseDiacriticsAndWidth)
{
    EXPECT_EQ(foldForSearch(GetParam().input, QLocale(QLocale::English)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FoldForSearchTest,
    testing::Values(Conversion{u"Héllo ＷＯＲＬＤ"_qs, u"hello world"_qs},
                    Conversion{u"Plain ASCII, Mixed Case!"_qs, u"plain ascii, mixed case!"_qs},
                    Conversion{QString(), QString()},
                    Conversion{u"ÉCOLE naïve Ångström"_qs, u"ecole naive angstrom"_qs},
                    // Decomposed input folds like precomposed input.
                    Conversion{u"E\u0301cole"_qs, u"ecole"_qs},
                    Conversion{u"Straße"_qs, u"strasse"_qs},
                    Conversion{u"ﬁnance ﬂow"_qs, u"finance flow"_qs},
                    // Every sigma, final or not, folds to one form.
                    Conversion{u"ΣΊΣΥΦΟΣ σίσυφος"_qs, u"σισυφοσ σισυφοσ"_qs},
                    // A compatibility mapping that recomposes an accent still loses it.
                    Conversion{u"Ǆemal"_qs, u"dzemal"_qs},
                    Conversion{u"ｶﾀｶﾅ １２３"_qs, u"カタカナ 123"_qs},
                    Conversion{u"한국어"_qs, u"한국어"_qs},
                    Conversion{u"line\r\nbreak\ttab"_qs, u"line\r\nbreak\ttab"_qs}));

TEST(FoldForSearchLocaleTest, TurkishKeepsDottedAndDotlessIApart)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    EXPECT_EQ(foldForSearch(u"ISTANBUL İzmir", turkish), u"ıstanbul izmir"_qs);
    EXPECT_EQ(foldForSearch(u"I\u0307zmir", turkish), u"izmir"_qs);
    EXPECT_EQ(foldForSearch(u"ISTANBUL İzmir", QLocale(QLocale::English)), u"istanbul izmir"_qs);
}

TEST(CaseMappingTest, UsesFullMappingsAndTheLocale)
{
    const QLocale english(QLocale::English);
    EXPECT_EQ(uppercased(u"straße", english), u"STRASSE"_qs);
    EXPECT_EQ(lowercased(u"ΟΔΟΣ ΣΑΣ", english), u"οδος σας"_qs);
    EXPECT_EQ(lowercased(u"Émile", english), u"émile"_qs);
    EXPECT_EQ(lowercased(u"", english), QString());
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    EXPECT_EQ(lowercased(u"DİYARBAKIR", turkish), u"diyarbakır"_qs);
    EXPECT_EQ(uppercased(u"istanbul", turkish), u"İSTANBUL"_qs);
}

TEST(NormalizationTest, CanonicallyEquivalentTextsCompareAndHashEqual)
{
    const QString composed = u"café"_qs;
    const QString decomposed = u"cafe\u0301"_qs;
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(canonicallyEquivalent(composed, decomposed));
    EXPECT_EQ(canonicalHash(composed, 7), canonicalHash(decomposed, 7));
    EXPECT_FALSE(canonicallyEquivalent(composed, u"cafe"));
    EXPECT_EQ(nfd(composed), decomposed);
    EXPECT_EQ(nfc(decomposed), composed);
    // The Angstrom sign is a canonical singleton of the letter Å.
    EXPECT_EQ(nfc(u"\u212B"), u"\u00C5"_qs);
    // Width is a compatibility difference, not a canonical one.
    EXPECT_FALSE(canonicallyEquivalent(u"Ａ", u"A"));
}

TEST(WhiteSpaceTest, FollowsTheUnicodeProperty)
{
    for (char32_t c :
         {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
          U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        EXPECT_TRUE(isWhiteSpace(c)) << std::hex << unsigned(c);
    }
    for (char32_t c :
         {U'a', U'\0', U'\u200B', U'\u2060', U'\uFEFF', U'\u180E', U'_', U'\U0001F600'}) {
        EXPECT_FALSE(isWhiteSpace(c)) << std::hex << unsigned(c);
    }
    EXPECT_TRUE(isWhiteSpaceCharacter(u"\r\n"));
    EXPECT_TRUE(isWhiteSpaceCharacter(u" \u0301"));
    EXPECT_FALSE(isWhiteSpaceCharacter(u""));
    EXPECT_FALSE(isWhiteSpaceCharacter(u"\U0001F600"));
}

TEST(WhiteSpaceTest, TrimsWhiteSpaceAtBothEndsOnly)
{
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\u3000 \t\r\nHello  World\u00A0\u2028\n"),
              u"Hello  World"_qs);
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\u200Bword\u200B"), u"\u200Bword\u200B"_qs);
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u" \n\t "), QString());
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\U0001F600 "), u"\U0001F600"_qs);
}

// The whitespace characters found in one pass are exactly the clusters that are whitespace.
TEST(WhiteSpaceTest, FindsTheWhiteSpaceClustersInOnePass)
{
    const QString cases[] = {
        QString(),
        u" a\tb\r\n\r\rc  "_qs,
        u"e\u0301 \u0301x \u200D\u0903y"_qs,     // marks, a joiner, a spacing mark on a space
        u"\u00A0\u0301a\u3000\u2028\u0085b"_qs,  // Unicode separators, a mark on one
        u"\u0600 x\u0600\ty\u0600\r\nz"_qs,      // after a prepended mark: not a control
        u"\U0001F468\u200D\U0001F469 \U0001F1EB\U0001F1F7\u2003!"_qs,
        u"\u1100\u1161 \u11A8 "_qs,
    };
    for (const QString &text : cases) {
        std::vector<std::pair<qsizetype, qsizetype>> expected;
        for (QStringView cluster : graphemeClusters(text)) {
            if (isWhiteSpaceCharacter(cluster)) {
                const qsizetype begin = cluster.data() - text.data();
                expected.emplace_back(begin, begin + cluster.size());
            }
        }
        std::vector<std::pair<qsizetype, qsizetype>> found;
        forEachWhiteSpaceCharacter(text, [&](qsizetype begin, qsizetype end) {
            found.emplace_back(begin, end);
            return true;
        });
        EXPECT_EQ(found, expected) << text.toStdString();
    }
    int visits = 0;
    forEachWhiteSpaceCharacter(u"a b c", [&](qsizetype, qsizetype) { return ++visits < 1; });
    EXPECT_EQ(visits, 1);
}

struct ClusterCase {
    QString text;
    qsizetype count;
};

TEST(GraphemeTest, CountsUserPerceivedCharacters)
{
    const ClusterCase cases[] = {
        {QString(), 0},
        {u"abc"_qs, 3},
        {u"\r\n"_qs, 1},
        {u"a\r\nb\r\r\n\n"_qs, 6},
        {u"e\u0301"_qs, 1},
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_qs, 1}, // family
        {u"\U0001F1EB\U0001F1F7"_qs, 1},                                       // flag
        {u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"_qs, 2},                   // two flags
        {u"\U0001F44D\U0001F3FD"_qs, 1},                                       // skin tone
        {u"한국어"_qs, 3},
        {u"\u1100\u1161\u11A8"_qs, 1}, // conjoining jamo
        {u"é\r\n\U0001F1EB\U0001F1F7x"_qs, 4},
    };
    for (const ClusterCase &c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(qsizetype(graphemeClusters(c.text).size()), c.count) << c.text.toStdString();
    }
}

TEST(GraphemeTest, ClustersAreViewsThatCoverTheText)
{
    const QString text = u"ae\u0301\r\n\U0001F1EB\U0001F1F7"_qs;
    const std::vector<QStringView> clusters = graphemeClusters(text);
    ASSERT_EQ(clusters.size(), 4u);
    EXPECT_EQ(clusters[0], u"a");
    EXPECT_EQ(clusters[1], u"e\u0301");
    EXPECT_EQ(clusters[2], u"\r\n");
    EXPECT_EQ(clusters[3], u"\U0001F1EB\U0001F1F7");
    EXPECT_EQ(clusters[0].data(), text.data());

    EXPECT_EQ(leadingGraphemes(text, 2), u"ae\u0301");
    EXPECT_EQ(leadingGraphemes(text, 3), u"ae\u0301\r\n");
    EXPECT_EQ(leadingGraphemes(text, 10), text);
    EXPECT_EQ(leadingGraphemes(text, 0), u"");
    EXPECT_EQ(leadingGraphemes(u"ab\r\ncd", 3), u"ab\r\n");
}

struct Utf8Case {
    QByteArray bytes;
    std::optional<QString> decoded;
};

TEST(Utf8Test, DecodesOnlyWellFormedBytes)
{
    const Utf8Case cases[] = {
        {QByteArray(), QString()},
        {"plain", u"plain"_qs},
        {"caf\xC3\xA9", u"café"_qs},
        {"\xF0\x9F\x98\x80", u"\U0001F600"_qs},
        {"\xEF\xBB\xBF"
         "a",
         u"a"_qs}, // a leading byte order mark is dropped
        {"a\xEF\xBB\xBF", u"a\uFEFF"_qs},
        {QByteArray("a\0b", 3), QStringView(u"a\0b", 3).toString()},
        {"\xC0\xAF", std::nullopt},         // overlong slash
        {"\xE0\x80\xAF", std::nullopt},     // overlong, three bytes
        {"\xED\xA0\x80", std::nullopt},     // encoded surrogate
        {"\xF4\x90\x80\x80", std::nullopt}, // above U+10FFFF
        {"\xE2\x82", std::nullopt},         // truncated
        {"abc\x80", std::nullopt},          // stray continuation byte
        {"\xFF\xFE", std::nullopt},         // never valid
        {"caf\xE9", std::nullopt},          // Latin-1
    };
    for (const Utf8Case &c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.decoded.has_value()) << c.bytes.toHex().data();
        EXPECT_EQ(decodeUtf8Strict(c.bytes), c.decoded) << c.bytes.toHex().data();
    }
}

TEST(Utf16Test, ByteOrderMarkDecidesAndBigEndianIsTheDefault)
{
    const Utf8Case cases[] = {
        {QByteArray(), QString()},
        {QByteArray("\0H\0i", 4), u"Hi"_qs},
        {QByteArray("\xFE\xFF\0H\0i", 6), u"Hi"_qs},
        {QByteArray("\xFF\xFEH\0i\0", 6), u"Hi"_qs},
        {QByteArray("\xD8\x3D\xDE\x00", 4), u"\U0001F600"_qs},
        {QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"_qs},
        {QByteArray("\0H\0", 3), std::nullopt},       // odd byte count
        {QByteArray("\xD8\x3D\0a", 4), std::nullopt}, // high surrogate alone
        {QByteArray("\xDE\x00\0a", 4), std::nullopt}, // low surrogate first
        {QByteArray("\0a\xD8\x3D", 4), std::nullopt}, // truncated pair
    };
    for (const Utf8Case &c : cases)
        EXPECT_EQ(decodeUtf16(c.bytes), c.decoded) << c.bytes.toHex().data();
}

} // namespace
} // namespace pellora::text
