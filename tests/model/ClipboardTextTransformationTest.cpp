#include "model/ClipboardTextTransformation.h"

#include <gtest/gtest.h>

using namespace pellora;

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

struct Case {
    const char *input;
    const char *expected;
};

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

template <typename ErrorType> QString descriptionOfError(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const ErrorType &error) {
        return error.errorDescription();
    }
    return u"(no error)"_qs;
}

} // namespace

TEST(ClipboardTextTransformationTest, RawValuesAreTheCaseNamesInMenuOrder)
{
    QStringList names;
    for (const ClipboardTextTransformation transformation : allClipboardTextTransformations) {
        names.append(rawValue(transformation));
        EXPECT_EQ(clipboardTextTransformationFromRawValue(rawValue(transformation)),
                  transformation);
    }
    EXPECT_EQ(names.join(u','),
              u"plainText,trimWhitespace,uppercase,lowercase,normalizeWhitespace,formatJSON,"
              "minifyJSON,htmlToMarkdown,removeTrackingParameters");
    EXPECT_EQ(clipboardTextTransformationFromRawValue(u"PlainText"), std::nullopt);
    EXPECT_EQ(clipboardTextTransformationFromRawValue(u""), std::nullopt);
}

TEST(ClipboardTextTransformationTest, ErrorTexts)
{
    EXPECT_EQ(TransformationError::invalidJSON().errorDescription(),
              u"This text is not valid JSON.");
    EXPECT_EQ(TransformationError::invalidURL().errorDescription(),
              u"This text is not a valid absolute URL.");
}

TEST(ClipboardTextTransformationTest, JsonIsRewrittenWithSortedKeys)
{
    const QString text = u"{\"b\": [1, {\"d\": null, \"c\": \"x/y\"}], \"a\": true}"_qs;
    EXPECT_EQ(applyTextTransformation(ClipboardTextTransformation::minifyJSON, text),
              u"{\"a\":true,\"b\":[1,{\"c\":\"x\\/y\",\"d\":null}]}");
    EXPECT_EQ(applyTextTransformation(ClipboardTextTransformation::formatJSON, text),
              u"{\n  \"a\" : true,\n  \"b\" : [\n    1,\n    {\n      \"c\" : \"x\\/y\",\n"
              "      \"d\" : null\n    }\n  ]\n}");
    EXPECT_EQ(applyTextTransformation(ClipboardTextTransformation::minifyJSON, u" [ ] \n"_qs),
              u"[]");
}

TEST(ClipboardTextTransformationTest, JsonNumbersKeepTheirTextExactly)
{
    const QString text = u"{\"b\": [12345678901234567890123, 1.0, 1e3], \"a\": -0.50}"_qs;
    EXPECT_EQ(applyTextTransformation(ClipboardTextTransformation::minifyJSON, text),
              u"{\"a\":-0.50,\"b\":[12345678901234567890123,1.0,1e3]}");
    EXPECT_EQ(applyTextTransformation(ClipboardTextTransformation::formatJSON, text),
              u"{\n  \"a\" : -0.50,\n  \"b\" : [\n    12345678901234567890123,\n    1.0,\n"
              "    1e3\n  ]\n}");
    // A number alone is still no document.
    EXPECT_THROW(reserializeJSON(u"1.0"_qs, {.sortedKeys = true}), TransformationError);
}

TEST(ClipboardTextTransformationTest, JsonFragmentsAndMalformedTextAreRefused)
{
    for (const char *fragment : {"42", "\"text\"", "true", "null", " 3.5 "}) {
        EXPECT_EQ(descriptionOfError<TransformationError>(
                      [&] { reserializeJSON(q(fragment), {.sortedKeys = true}); }),
                  u"This text is not valid JSON.")
            << fragment;
    }
    // Not JSON at all: the parser's own error, passed on unchanged.
    for (const char *malformed : {"hello", "{", "{\"a\":1,}", ""}) {
        EXPECT_EQ(descriptionOfError<json::JsonParseError>(
                      [&] { reserializeJSON(q(malformed), {.sortedKeys = true}); }),
                  u"The data couldn’t be read because it isn’t in the correct format.")
            << malformed;
    }
    // A lone surrogate cannot be encoded as UTF-8.
    QString unencodable = u"[\"x\"]"_qs;
    unencodable.insert(2, QChar(0xD800));
    EXPECT_EQ(descriptionOfError<TransformationError>(
                  [&] { reserializeJSON(unencodable, {.sortedKeys = true}); }),
              u"This text is not valid JSON.");
}

TEST(ClipboardTextTransformationTest, MarkdownFromHtml)
{
    const Case cases[] = {
        {"<h1 class=\"t\">Title</h1><p>Body</p>", "# Title\n\nBody"},
        {"<h2>Two</h2><h3>Three</h3><h4>Four</h4>", "## Two\n\n### Three\n\nFour"},
        {"<ul><li><b>Bold</b> item</li><li>Two</li></ul>", "- **Bold** item\n- Two"},
        {"<ol><li>One</li><li>Two</li></ol>", "- One\n- Two"},
        {"<STRONG>s</STRONG> <em>e</em> <i>i</i>", "**s** *e* *i*"},
        {"<a href='https://x.com/a?b=1'>Link</a> and <a class=\"c\" href=\"/rel\">rel</a>",
         "[Link](https://x.com/a?b=1) and [rel](/rel)"},
        {"<p>a</p><script type=\"x\">var s = '<b>';\nrun();</script><STYLE>\np{}\n</STYLE>b",
         "a\n\nb"},
        {"<h1>Two\nlines</h1>", "Two\nlines"},
        {"a<br>b<br/>c<BR />d", "a\nb\nc\nd"},
        {"\n\n<p>a</p>\n\n\n\n<p>b</p>\n\n", "a\n\nb"},
        {"Tom &amp; Jerry &lt;3 &quot;x&quot; &#39;y&#39; a&nbsp;b &copy; &AMP; &amp;lt;",
         "Tom & Jerry <3 \"x\" 'y' a b &copy; &AMP; &lt;"},
        {"  no tags at all  ", "no tags at all"},
        {"<table><tr><td>cell</td></tr></table><img src=\"x.png\"><code>c</code>", "cellc"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(markdownFromHTML(q(c.input)), q(c.expected)) << c.input;
}

TEST(ClipboardTextTransformationTest, MarkdownOfLargeOrdinaryHtmlIsComplete)
{
    QString html;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        html += u"<li><b>item</b> <a href=\"https://example.com/\">x</a></li>"_qs;
        expected += u"- **item** [x](https://example.com/)\n"_qs;
    }
    EXPECT_EQ(markdownFromHTML(html), expected.trimmed());
}

TEST(ClipboardTextTransformationTest, MarkdownOfHostileHtmlEndsAndStillStripsTags)
{
    // Each unclosed <h1> makes the heading pattern scan to the end of the line: quadratic
    // work that the bounded steps refuse. The other steps still apply.
    const QString hostile = u"<h1>"_qs.repeated(30000) + u"<b>bold</b>"_qs;
    EXPECT_EQ(markdownFromHTML(hostile), u"**bold**");
    const QString unclosedTags = u"<"_qs.repeated(200000);
    EXPECT_EQ(markdownFromHTML(unclosedTags), unclosedTags);
}

TEST(ClipboardTextTransformationTest, TrackingParametersAreRemoved)
{
    const Case cases[] = {
        {"https://example.com/page?utm_source=news&fbclid=abc", "https://example.com/page"},
        {"  https://example.com/?id=5&UTM_Medium=x&Gclid=1#top \n",
         "https://example.com/?id=5#top"},
        {"https://example.com/?utm=1&utmsource=2&ref=x&IGSHID=3",
         "https://example.com/?utm=1&utmsource=2&ref=x"},
        {"https://example.com/?a=1&dclid=2&b&msclkid=3&mc_cid=4&mc_eid=5&c=",
         "https://example.com/?a=1&b&c="},
        {"https://Example.COM:8080/Path/%41?q=%20x+y&utm_id=1",
         "https://Example.COM:8080/Path/%41?q=%20x+y"},
        {"https://example.com/?utm%5Fsource=1&x=1", "https://example.com/?x=1"},
        {"https://example.com/a b?utm_x=1", "https://example.com/a%20b"},
        {"https://example.com/caf\xc3\xa9", "https://example.com/caf%C3%A9"},
        {"https://example.com/?", "https://example.com/"},
        {"https://example.com", "https://example.com"},
        {"ftp://user:pw@[::1]:21/f?gclid=1", "ftp://user:pw@[::1]:21/f"},
        {"file:///tmp/x?utm_a=1", "file:///tmp/x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(strippingTrackingParameters(q(c.input)), q(c.expected)) << c.input;
}

TEST(ClipboardTextTransformationTest, EmptyQueryItemsGoAndASecondPassChangesNothing)
{
    const Case cases[] = {
        {"https://h/?utm_source=x&", "https://h/"},
        {"https://h/?&utm_source=x", "https://h/"},
        {"https://h/?a=1&&utm_id=2&&b=2&", "https://h/?a=1&b=2"},
        {"https://h/?&&", "https://h/"},
        {"https://h/?a&&b#f", "https://h/?a&b#f"},
        {"https://h/?=&a", "https://h/?=&a"},
    };
    for (const Case &c : cases) {
        const QString once = strippingTrackingParameters(q(c.input));
        EXPECT_EQ(once, q(c.expected)) << c.input;
        EXPECT_EQ(strippingTrackingParameters(once), once) << c.input;
    }
}

TEST(ClipboardTextTransformationTest, TextThatIsNoAbsoluteAddressIsRefused)
{
    for (const char *text :
         {"example.com/?utm_source=x", "mailto:someone@example.com", "not a url", "",
          "https://example.com:port/", "1http://x.com", "see https://example.com"}) {
        EXPECT_EQ(
            descriptionOfError<TransformationError>([&] { strippingTrackingParameters(q(text)); }),
            u"This text is not a valid absolute URL.")
            << text;
    }
}

TEST(ClipboardTextTransformationTest, SimpleTransformations)
{
    using T = ClipboardTextTransformation;
    const QString text = u"  Straße\t und\n\n ΣΑΣ\u00a0 "_qs;
    EXPECT_EQ(applyTextTransformation(T::plainText, text), text);
    EXPECT_EQ(applyTextTransformation(T::trimWhitespace, text), u"Straße\t und\n\n ΣΑΣ");
    EXPECT_EQ(applyTextTransformation(T::uppercase, text), u"  STRASSE\t UND\n\n ΣΑΣ\u00a0 ");
    EXPECT_EQ(applyTextTransformation(T::lowercase, text), u"  straße\t und\n\n σας\u00a0 ");
    EXPECT_EQ(applyTextTransformation(T::normalizeWhitespace, text), u"Straße und ΣΑΣ");
    EXPECT_EQ(applyTextTransformation(T::htmlToMarkdown, u"<b>plain</b>"_qs, u"<i>html</i>"_qs),
              u"*html*");
    EXPECT_EQ(applyTextTransformation(T::htmlToMarkdown, u"<b>plain</b>"_qs), u"**plain**");
}
