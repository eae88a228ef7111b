#include "model/SearchText.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(SearchTextTest, TakesTheSmallestFormItsCharactersAllowAndGivesTheTextBack)
{
    struct Case {
        QString text;
        bool latin1;
        bool oneUnitPerCharacter;
    };
    const Case cases[] = {
        {QString(), true, true},
        {u"plain ascii"_qs, true, true},
        {u"crème brûlée\u00A0ÿ"_qs, true, true},
        {u"line\r\nbreak"_qs, true, false},
        {u"ā is past latin-1"_qs, false, true},
        {u"中文 text"_qs, false, false},
        {u"emoji 😀"_qs, false, false},
        {u"e\u0301"_qs, false, false},
        {QString(2'000'000, u'x') + u"ÿ"_qs, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const SearchText text(c.text);
        EXPECT_EQ(text.isLatin1(), c.latin1);
        EXPECT_EQ(text.isOneCodeUnitPerCharacter(), c.oneUnitPerCharacter);
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_EQ(text.heldBytes().size(), c.text.size() * (c.latin1 ? 1 : 2));
        EXPECT_EQ(text.toString(), c.text);
        EXPECT_EQ(text.toUtf8(), c.text.toUtf8());
        EXPECT_EQ(text.utf8ByteCount(), c.text.toUtf8().size());
        EXPECT_TRUE(text == QStringView(c.text));
        EXPECT_EQ(SearchText::fromUtf8(c.text.toUtf8()), text);
        if (c.latin1)
            EXPECT_EQ(QString(text.latin1()), c.text);
        else
            EXPECT_EQ(text.utf16(), c.text);
    }
}

TEST(SearchTextTest, EqualTextsAreEqualWhateverTheyWereMadeFrom)
{
    EXPECT_EQ(SearchText(u"café"_qs), SearchText(QStringView(u"café")));
    EXPECT_EQ(SearchText(), SearchText(QString()));
    EXPECT_FALSE(SearchText(u"cafe"_qs) == SearchText(u"café"_qs));
    EXPECT_FALSE(SearchText(u"a"_qs) == QStringView(u"ā"));
    EXPECT_FALSE(SearchText(u"ā"_qs) == QStringView(u"a"));
}

TEST(SearchTextTest, Utf8BytesKeepALeadingByteOrderMarkAndOnlyAsciiIsHeldAsRead)
{
    const QByteArray ascii = "ascii only\r\n";
    const SearchText fromAscii = SearchText::fromUtf8(ascii);
    EXPECT_TRUE(fromAscii.isLatin1());
    EXPECT_FALSE(fromAscii.isOneCodeUnitPerCharacter());
    EXPECT_EQ(fromAscii.heldBytes().data(), ascii.constData()); // shared, not copied
    EXPECT_EQ(SearchText::fromUtf8("\xEF\xBB\xBFhi").toString(), u"\uFEFFhi"_qs);
    EXPECT_EQ(SearchText::fromUtf8("caf\xC3\xA9").toString(), u"café"_qs);
    EXPECT_TRUE(SearchText::fromUtf8("caf\xC3\xA9").isLatin1());
}

TEST(SearchTextTest, OnlyAnUnpairedSurrogateMakesATextThatUtf8CannotGiveBack)
{
    EXPECT_TRUE(SearchText(u"ÿ"_qs).isValidUtf16());
    EXPECT_TRUE(SearchText(u"😀"_qs).isValidUtf16());
    EXPECT_FALSE(SearchText(QString(QChar(0xD800))).isValidUtf16());
}

} // namespace
} // namespace pellora
