#include "platform/rtf/Rtf.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <random>

namespace pellora::rtf {
namespace {

struct Document {
    const char *name;
    QByteArray rtf;
    QString text;
};

void PrintTo(const Document &d, std::ostream *os)
{
    *os << d.name;
}

class RtfDocumentTest : public testing::TestWithParam<Document> {};

TEST_P(RtfDocumentTest, GivesThePlainText)
{
    EXPECT_EQ(rtfPlainText(GetParam().rtf), std::optional<QString>(GetParam().text))
        << GetParam().rtf.constData();
}

// A document as a macOS text view copies it.
const QByteArray desktopDocument = R"({\rtf1\ansi\ansicpg1252\cocoartf2761
\cocoatextscaling0\cocoaplatform0{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil Menlo;}
{\colortbl;\red255\green255\blue255;\red0\green0\blue0;}
{\*\expandedcolortbl;;\cssrgb\c0\c0\c0;}
{\info{\title Notes}{\author Someone}}
\paperw11900\paperh16840\margl1440\margr1440\vieww11520\viewh8400\viewkind0
\pard\tx566\tx1133\pardirnatural\partightenfactor0

\f0\fs24 \cf0 H\'e9llo \b World\b0 \
second line\
{\field{\*\fldinst{HYPERLINK "https://example.com"}}{\fldrslt link}} and \f1 code\uc0\u8232 end}
)";

INSTANTIATE_TEST_SUITE_P(
    Table, RtfDocumentTest,
    testing::Values(
        Document{"plain", R"({\rtf1\ansi Hello World})", u"Hello World"_qs},
        Document{"empty document", R"({\rtf1})", QString()},
        Document{"desktop document", desktopDocument,
                 u"Héllo World\nsecond line\nlink and code\u2028end"_qs},
        Document{"final paragraph mark kept", R"({\rtf1 One\par Two\par})", u"One\nTwo\n"_qs},
        Document{"breaks and tabs", R"({\rtf1 a\tab b\line c\par d	e})", u"a\tb\nc\nd\te"_qs},
        Document{"raw line breaks are not text", "{\\rtf1 a\nb\r\nc}", u"abc"_qs},
        Document{"escaped line break is a paragraph", "{\\rtf1 a\\\nb}", u"a\nb"_qs},
        Document{"control symbols", R"({\rtf1 a\\b\{c\}d\~e\-f\_g})",
                 u"a\\b{c}d\u00A0e\u00ADf\u2011g"_qs},
        Document{"delimiting space is eaten once", R"({\rtf1 \b bold\b0  two\fs24x})",
                 u"bold twox"_qs},
        Document{"code page 1252 escapes", R"({\rtf1\ansi caf\'e9 \'80\'93q\'94})",
                 u"café €“q”"_qs},
        Document{"default code page is 1252", R"({\rtf1 \'e9})", u"é"_qs},
        Document{"mac code page", R"({\rtf1\mac \'8e})", u"é"_qs},
        Document{"ansicpg", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"При"_qs},
        Document{"font character set", R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times;}
{\f1\fnil\fcharset128 MS Mincho;}}\f1 \'82\'a0\f0 \'e9})",
                 u"あé"_qs},
        Document{"unicode with one fallback", R"({\rtf1 caf\u233?s})", u"cafés"_qs},
        Document{"unicode without fallback", R"({\rtf1\uc0\u8364 x})", u"€x"_qs},
        Document{"unicode with two fallbacks", R"({\rtf1\uc2\u8364??x})", u"€x"_qs},
        Document{"escaped byte as fallback", R"({\rtf1\u8220\'93q\u8221\'94})", u"“q”"_qs},
        Document{"fallback length is scoped", R"({\rtf1{\uc0\u8364}\u8364?x})", u"€€x"_qs},
        Document{"a brace ends the fallback", R"({\rtf1{\uc3\u8364 a}bc})", u"€bc"_qs},
        Document{"negative unicode and surrogates", R"({\rtf1\u-10179?\u-8704?!})",
                 u"\U0001F600!"_qs},
        Document{"lone surrogate", R"({\rtf1\u-10179?x\u-8704?})", u"\uFFFDx\uFFFD"_qs},
        Document{"symbol words", R"({\rtf1\ldblquote a\rdblquote\emdash\bullet})", u"“a”—•"_qs},
        Document{"ignorable destinations", R"({\rtf1 a{\*\generator Riched20;}{\*\foo x}b})",
                 u"ab"_qs},
        Document{"unknown destination keeps its text", R"({\rtf1 {\unknownword x}y})", u"xy"_qs},
        Document{"tables dropped", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1;}
{\stylesheet{\s0 Normal;}}{\info{\title T}}Body})",
                 u"Body"_qs},
        Document{"picture with hex data", R"({\rtf1 a{\pict\pngblip\picw10 89504e470d0a}b})",
                 u"ab"_qs},
        Document{"binary data skipped", "{\\rtf1 a{\\pict\\bin4 }}}}}b}", u"ab"_qs},
        Document{"headers and footers", R"({\rtf1{\header head}body{\footer foot}})", u"body"_qs},
        Document{"nested groups", R"({\rtf1 a{b{c{d}e}f}g})", u"abcdefg"_qs},
        Document{"table", R"({\rtf1 \trowd a\cell b\cell\row \trowd c\cell d\cell\row})",
                 u"a\tb\nc\td\n"_qs},
        Document{"list marker", R"({\rtf1{\listtext\tab\uc0\u8226\tab}Item\par})",
                 u"\t•\tItem\n"_qs},
        Document{"unicode pair", R"({\rtf1{\upr{\f1 ansi}{\*\ud{\f1 uni\u8364?}}}})", u"uni€"_qs},
        Document{"object result", R"({\rtf1{\object\objemb{\*\objclass Paint}
{\objdata 0102}{\result shown}}})",
                 u"shown"_qs},
        Document{"leading whitespace", " \r\n\t{\\rtf1 x}", u"x"_qs},
        Document{"text after the document", R"({\rtf1 a}b)", u"a"_qs},
        Document{"unclosed document", R"({\rtf1 abc)", u"abc"_qs},
        Document{"truncated control word", R"({\rtf1 ab\pa)", u"ab"_qs},
        Document{"truncated after backslash", "{\\rtf1 ab\\", u"ab"_qs},
        Document{"truncated escape", R"({\rtf1 ab\'e)", u"ab"_qs},
        Document{"extra closing braces", R"({\rtf1 abc}}}def)", u"abc"_qs}));

TEST(RtfTest, NonRtfGivesNone)
{
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("Hello"), QByteArray("{rtf1 x}"), QByteArray("{\\rt"),
          QByteArray("{\\RTF1 x}"), QByteArray("\xEF\xBB\xBF{\\rtf1 x}"), QByteArray("x{\\rtf1 x}"),
          QByteArray("<html>{\\rtf1}</html>")}) {
        EXPECT_EQ(rtfPlainText(bytes), std::nullopt) << bytes.constData();
    }
}

TEST(RtfTest, HostileDocumentsEndQuicklyWithBoundedOutput)
{
    const QByteArray prefix = "{\\rtf1 ";
    const QByteArray documents[] = {
        prefix + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}'),
        prefix + "a\\bin99999999999999 xyz}",
        prefix + "a\\bin-5 xyz}",
        prefix + "\\u99999999999999?\\u-99999999999?\\u2147483647?\\uc99999999\\u65?}",
        prefix + "\\" + QByteArray(100000, 'x') + "99999999999999999999 text}",
        prefix + QByteArray(50000, '\\'),
        prefix + "{\\*" + QByteArray(50000, '*') + "}",
        prefix + QByteArray(20000, '\'') + "\\'",
    };
    for (const QByteArray &document : documents) {
        const std::optional<QString> text = rtfPlainText(document);
        ASSERT_TRUE(text.has_value());
        EXPECT_LE(text->size(), 2 * document.size());
    }
    EXPECT_EQ(rtfPlainText(documents[1]), u"a"_qs);
    EXPECT_EQ(rtfPlainText(documents[3]), u"\uFFFD\uFFFD\uFFFDA"_qs);
    EXPECT_EQ(rtfPlainText(documents[4]), u"text"_qs);
}

TEST(RtfTest, RandomBytesAfterTheHeaderNeverBreakTheReader)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        QByteArray document = "{\\rtf1 ";
        for (int i = 0; i < 2000; ++i)
            document.append(char(byte(random)));
        const std::optional<QString> text = rtfPlainText(document);
        ASSERT_TRUE(text.has_value());
        EXPECT_LE(text->size(), 2 * document.size());
    }
}

TEST(RtfTest, MutatedDocumentsNeverBreakTheReader)
{
    const QByteArray alphabet = "{}\\'*-0123456789abcdefu \r\n\x80\xff";
    std::mt19937 random(7);
    const auto below = [&](qsizetype bound) {
        return qsizetype(std::uniform_int_distribution<long long>(0, bound - 1)(random));
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray document = desktopDocument;
        for (int edit = 0, edits = int(below(8)) + 1; edit < edits && !document.isEmpty(); ++edit) {
            const qsizetype at = below(document.size());
            switch (below(4)) {
            case 0:
                document[at] = alphabet[below(alphabet.size())];
                break;
            case 1:
                document.insert(at, alphabet[below(alphabet.size())]);
                break;
            case 2:
                document.remove(at, below(16) + 1);
                break;
            default:
                document.insert(at, document.mid(below(document.size()), below(64)));
            }
        }
        const std::optional<QString> text = rtfPlainText(document);
        if (text)
            EXPECT_LE(text->size(), 2 * document.size() + 16);
        else
            EXPECT_FALSE(document.trimmed().startsWith("{\\rtf"));
    }
}

} // namespace
} // namespace pellora::rtf
