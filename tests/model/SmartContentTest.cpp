#include "model/SmartContent.h"
#include "model/SmartContentLinks.h"

#include <gtest/gtest.h>

using namespace pellora;

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

SmartContentMatch match(SmartContentKind kind, const QString &value,
                        std::optional<QString> alternate = std::nullopt)
{
    return SmartContentMatch{kind, value, std::move(alternate)};
}

QList<SmartContentMatch> detect(const QString &text, const QStringList &qr = {},
                                const QLocale &locale = english)
{
    return detectSmartContent(text, qr, locale);
}

QStringList urlsIn(const QString &text)
{
    QStringList urls;
    for (const SmartContentMatch &found : detect(text)) {
        if (found.kind == SmartContentKind::url)
            urls.append(found.value);
    }
    return urls;
}

} // namespace

namespace pellora {
void PrintTo(const SmartContentMatch &m, std::ostream *os)
{
    *os << m.id().toStdString() << " / " << m.alternateValue.value_or(u"-"_qs).toStdString();
}
} // namespace pellora

TEST(SmartContentTest, KindRawValuesAndIdentity)
{
    QStringList raws;
    for (const SmartContentKind kind : allSmartContentKinds) {
        raws.append(rawValue(kind));
        EXPECT_EQ(smartContentKindFromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(raws.join(u','), u"URL,Email,Phone,Color,JSON,QR Code");
    EXPECT_EQ(smartContentKindFromRawValue(u"url"), std::nullopt);
    EXPECT_EQ(smartContentKindFromJson(toJson(SmartContentKind::qrCode)), SmartContentKind::qrCode);
    EXPECT_EQ(toJson(SmartContentKind::qrCode), json::Value("QR Code"));
    EXPECT_THROW(smartContentKindFromJson(json::Value("Qr Code")), json::JsonDecodingError);
    EXPECT_EQ(match(SmartContentKind::color, u"#ABC"_qs).id(), u"Color:#ABC");
    EXPECT_EQ(match(SmartContentKind::url, u"https://a.b"_qs).id(), u"URL:https://a.b");
    EXPECT_NE(match(SmartContentKind::phone, u"1"_qs, u"1"_qs),
              match(SmartContentKind::phone, u"1"_qs));
    EXPECT_EQ(qHash(match(SmartContentKind::json, u"1"_qs)),
              qHash(match(SmartContentKind::json, u"1"_qs)));
}

TEST(SmartContentTest, QrPayloadsComeFirstAndStandOnce)
{
    const QStringList payloads = {u"https://example.com"_qs, u"WIFI:S:x;;"_qs,
                                  u"https://example.com"_qs, u"HTTPS://EXAMPLE.COM"_qs};
    const QList<SmartContentMatch> expectedQr = {match(SmartContentKind::qrCode, payloads[0]),
                                                 match(SmartContentKind::qrCode, payloads[1]),
                                                 match(SmartContentKind::qrCode, payloads[3])};
    EXPECT_EQ(detectSmartContent(std::nullopt, payloads, english), expectedQr);
    EXPECT_EQ(detectSmartContent(u" \n\t "_qs, payloads, english), expectedQr);
    // The same address in the text is listed again, as a web address.
    EXPECT_EQ(detect(u"https://example.com"_qs, {u"https://example.com"_qs}),
              (QList<SmartContentMatch>{match(SmartContentKind::qrCode, u"https://example.com"_qs),
                                        match(SmartContentKind::url, u"https://example.com"_qs)}));
    EXPECT_TRUE(detectSmartContent(std::nullopt, {}, english).isEmpty());
}

TEST(SmartContentTest, EverythingInItsOrder)
{
    const QString text = u"  see https://example.com/a, call +1 (415) 555-2671 or www.example.org;"
                         " mail John.Doe@Example.COM, colours #fff and #1A2B3C. \n"_qs;
    const QList<SmartContentMatch> expected = {
        match(SmartContentKind::qrCode, u"QR"_qs),
        match(SmartContentKind::url, u"https://example.com/a"_qs),
        match(SmartContentKind::phone, u"+1 (415) 555-2671"_qs, u"14155552671"_qs),
        match(SmartContentKind::url, u"http://www.example.org"_qs),
        match(SmartContentKind::email, u"John.Doe@Example.COM"_qs),
        match(SmartContentKind::color, u"#FFF"_qs, u"rgb(255, 255, 255)"_qs),
        match(SmartContentKind::color, u"#1A2B3C"_qs, u"rgb(26, 43, 60)"_qs),
    };
    EXPECT_EQ(detect(text, {u"QR"_qs}), expected);
}

TEST(SmartContentTest, WebAddresses)
{
    struct Case {
        const char *text;
        QStringList urls;
    };
    const Case cases[] = {
        {"Visit example.com today", {u"http://example.com"_qs}},
        {"HTTPS://Example.COM/Path", {u"HTTPS://Example.COM/Path"_qs}},
        {"ftp://files.example.com/x and file:///tmp/x", {}},
        {"write to someone@example.com or mailto:other@example.org", {}},
        {"https://example.com and https://example.com again", {u"https://example.com"_qs}},
        {"(see https://en.wikipedia.org/wiki/Foo_(bar)).",
         {u"https://en.wikipedia.org/wiki/Foo_(bar)"_qs}},
        {"\"https://example.com/q?a=1&b=2\"", {u"https://example.com/q?a=1&b=2"_qs}},
        {"https://example.com/caf\xc3\xa9 x", {u"https://example.com/caf%C3%A9"_qs}},
        {"example.co.uk:8080/path?x=1#frag!", {u"http://example.co.uk:8080/path?x=1#frag"_qs}},
        {"notes.md, run.sh, main.py, file.txt, v1.2.3, e.g. this, done.It was", {}},
        {"run.sh/install and www.notes.md",
         {u"http://run.sh/install"_qs, u"http://www.notes.md"_qs}},
        {"http://example.com:port/", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(urlsIn(QString::fromUtf8(c.text)), c.urls) << c.text;
}

TEST(SmartContentTest, TelephoneNumbers)
{
    EXPECT_EQ(detect(u"Call +1 (415) 555-2671 now"_qs),
              QList{match(SmartContentKind::phone, u"+1 (415) 555-2671"_qs, u"14155552671"_qs)});
    // Read for the locale's region.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(detect(u"Ruf 030 901820 an"_qs, {}, german),
              QList{match(SmartContentKind::phone, u"030 901820"_qs, u"030901820"_qs)});
    EXPECT_TRUE(detect(u"Ruf 030 901820 an"_qs, {}, QLocale::c()).isEmpty());
    // A number inside an address belongs to the address.
    EXPECT_EQ(detect(u"https://example.com/4155552671"_qs),
              QList{match(SmartContentKind::url, u"https://example.com/4155552671"_qs)});
    // The matcher counts bytes; positions are still right after text outside ASCII.
    EXPECT_EQ(detect(u"Café – https://example.com/x then +49 30 901820"_qs, {}, german),
              (QList<SmartContentMatch>{
                  match(SmartContentKind::url, u"https://example.com/x"_qs),
                  match(SmartContentKind::phone, u"+49 30 901820"_qs, u"4930901820"_qs)}));
}

TEST(SmartContentTest, TelephoneNumbersInLongTexts)
{
    // Long texts are read in pieces cut between words, never through a number.
    const QString call = u"call +1 (415) 555-2671 today"_qs;
    const QList expected{
        match(SmartContentKind::phone, u"+1 (415) 555-2671"_qs, u"14155552671"_qs)};
    for (int words = 95; words < 110; ++words)
        EXPECT_EQ(detect(u"word "_qs.repeated(words) + call), expected) << words;
    // Only the first pages are read for numbers: a table of thousands of numbers would take the
    // matcher seconds.
    EXPECT_EQ(detect(u"lorem ipsum "_qs.repeated(2800) + call), QList<SmartContentMatch>{});
    EXPECT_EQ(detect(u"lorem ipsum "_qs.repeated(2800) + u"\n"_qs + call + u" https://a.io"_qs),
              QList{match(SmartContentKind::url, u"https://a.io"_qs)});
}

TEST(SmartContentTest, Colours)
{
    EXPECT_EQ(detect(u"#abc"_qs),
              QList{match(SmartContentKind::color, u"#ABC"_qs, u"rgb(170, 187, 204)"_qs)});
    for (const QString &text : {u"#abcd"_qs, u"x#abc"_qs, u"#abcx"_qs, u"#abc_"_qs, u"_#abc"_qs,
                                u"1#abc"_qs, u"#abc1"_qs, u"#abcdefa"_qs})
        EXPECT_TRUE(detect(text).isEmpty()) << text.toStdString();
    EXPECT_EQ(detect(u"fg #FF000080"_qs),
              QList{match(SmartContentKind::color, u"#FF000080"_qs, u"rgba(255, 0, 0, 0.50)"_qs)});
    EXPECT_EQ(detect(u"fg #FF000080"_qs, {}, QLocale(QLocale::German, QLocale::Germany)),
              QList{match(SmartContentKind::color, u"#FF000080"_qs, u"rgba(255, 0, 0, 0,50)"_qs)});
}

TEST(SmartContentTest, AlternateColourValues)
{
    struct Case {
        const char *hex;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"#1A2B3C", u"rgb(26, 43, 60)"_qs},
        {"#abc", u"rgb(170, 187, 204)"_qs},
        {"#00000000", u"rgba(0, 0, 0, 0.00)"_qs},
        {"#FFFFFFFF", u"rgba(255, 255, 255, 1.00)"_qs},
        {"#12345678", u"rgba(18, 52, 86, 0.47)"_qs},
        {"#abcd", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"#+ABCDE", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(alternateColorValue(QString::fromUtf8(c.hex), english), c.expected) << c.hex;
    EXPECT_EQ(alternateColorValue(u"#FF000080", QLocale(QLocale::Arabic, QLocale::Egypt)),
              QString::fromUtf8("rgba(255, 0, 0, \xd9\xa0\xd9\xab\xd9\xa5\xd9\xa0)"));
}

TEST(SmartContentTest, Json)
{
    for (const char *text : {"42", "true", "null", "\"quoted\"", "{\"a\": [1, 2]}", " [] "}) {
        const QString trimmed = QString::fromUtf8(text).trimmed();
        EXPECT_EQ(detect(QString::fromUtf8(text)), QList{match(SmartContentKind::json, trimmed)})
            << text;
    }
    EXPECT_TRUE(detect(u"{"_qs).isEmpty());
    EXPECT_TRUE(detect(u"{\"a\": 1,}"_qs).isEmpty());
}

TEST(SmartContentTest, DeduplicationKeepsTheFirstOfEachIdentity)
{
    const QList<SmartContentMatch> matches = {
        match(SmartContentKind::url, u"a"_qs), match(SmartContentKind::qrCode, u"a"_qs),
        match(SmartContentKind::phone, u"1"_qs, u"1"_qs), match(SmartContentKind::url, u"a"_qs),
        match(SmartContentKind::phone, u"1"_qs)};
    EXPECT_EQ(deduplicatedMatches(matches),
              (QList<SmartContentMatch>{matches[0], matches[1], matches[2]}));
}

TEST(SmartContentTest, HostileTextEnds)
{
    // Patterns that would backtrack quadratically over these texts are cut off by their work
    // limit; the link scanner is linear.
    const QString dots = u"a."_qs.repeated(200000);
    EXPECT_TRUE(detect(dots).isEmpty());
    const QString brackets = u"http://example.com/"_qs + u")"_qs.repeated(200000);
    EXPECT_EQ(urlsIn(brackets), QStringList{u"http://example.com/"_qs});
    const QString nested = u"["_qs.repeated(100000);
    EXPECT_TRUE(detect(nested).isEmpty());
}

TEST(SmartContentTest, LinkPositions)
{
    const QList<DetectedLink> links = detectLinks(u"é x@y.io https://a.b/c."_qs);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].start, 2);
    EXPECT_EQ(links[0].length, 6);
    EXPECT_EQ(links[0].scheme, u"mailto");
    EXPECT_EQ(links[0].url, u"mailto:x@y.io");
    EXPECT_EQ(links[1].start, 9);
    EXPECT_EQ(links[1].length, 13);
    EXPECT_EQ(links[1].url, u"https://a.b/c");
}
