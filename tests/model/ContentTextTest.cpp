#include "model/ContentText.h"

#include "ItemFixtures.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace itemfixtures;

TEST(HtmlPlainText, TagsScriptsStylesAndEntities)
{
    const struct {
        const char *html;
        const char *text;
    } cases[] = {
        {"<p>Fish &amp; Chips</p>", " Fish & Chips "},
        {"Fish &AMP; Chips &Lt;3", "Fish & Chips <3"},
        {"a<script type=\"x\">if (a < b) {}</script>b", "a b"},
        {"a<SCRIPT>x</script>b", "a b"},
        {"a<style>p{}</script>still</style>b", "a b"},
        {"a<style>never closed b", "a never closed b"},
        {"a<script>one</script>b<script>two</script>c", "a b c"},
        // Decoding is one pass: an entity made by a replacement stays as it is.
        {"&amp;lt; &amp;amp;", "&lt; &amp;"},
        {"&nbsp;&#160;&quot;&#39;&apos;&gt;", "  \"''>"},
        {"&copy; &#x27; &unknown;", "&copy; &#x27; &unknown;"},
        {"1 < 2 and <> stay", "1   stay"},
        {"a < b", "a < b"},
        {"x <> y", "x <> y"},
        {"<a\nhref='x'>link</a>\n\n  text", " link \n\n  text"},
        {"<<b>>", " >"},
        {"", ""},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.html);
        EXPECT_EQ(htmlPlainText(QByteArray(test.html)), QString::fromUtf8(test.text));
    }
}

TEST(HtmlPlainText, FallsBackToUtf16AndGivesNoneForOtherBytes)
{
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16 = toUtf16(QStringLiteral("<i>Grüße</i>"));
    EXPECT_EQ(htmlPlainText(utf16), QStringLiteral(" Grüße "));
    // Odd length: neither UTF-8 nor UTF-16.
    EXPECT_EQ(htmlPlainText(QByteArray("\xff\xfe\x41", 3)), std::nullopt);
}

TEST(HtmlPlainText, ManyUnclosedScriptTagsStayCheap)
{
    // A backtracking engine would rescan the rest of the text for every opening tag.
    QByteArray html;
    for (int i = 0; i < 200000; ++i)
        html += "<script>";
    html += "</style>";
    const std::optional<QString> text = htmlPlainText(html);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 200001);
    EXPECT_EQ(text->trimmed(), QString());
}

TEST(ImagePasteboardTypes, SevenTypesMatchedExactly)
{
    EXPECT_EQ(imagePasteboardTypes(),
              QStringList({"public.png", "public.tiff", "public.jpeg", "public.heic", "public.heif",
                           "com.compuserve.gif", "org.webmproject.webp"}));
    EXPECT_TRUE(isImagePasteboardType(QStringLiteral("public.jpeg")));
    EXPECT_FALSE(isImagePasteboardType(QStringLiteral("public.JPEG")));
    EXPECT_FALSE(isImagePasteboardType(QStringLiteral("image/png")));
}

TEST(PayloadPlainText, FirstRepresentationOfEachTextTypeInTurn)
{
    const auto rtf = representation(PasteboardType::rtf, "{\\rtf1\\ansi Rich}");
    const auto html = representation(PasteboardType::html, "<b>Bold</b>");
    const auto invalidUtf8 = representation(PasteboardType::string, QByteArray("\xc3\x28", 2));
    const auto image = representation(PasteboardType::png, encoded(samplePicture(), "PNG"));
    const struct {
        const char *name;
        ClipboardPayloadItem item;
        std::optional<QString> expected;
    } cases[] = {
        {"string wins over rich text", payload({rtf, text("Plain\r\n")}), "Plain\r\n"},
        {"empty string is a text", payload({text(""), rtf}), ""},
        {"invalid UTF-8 falls to RTF", payload({invalidUtf8, text("later"), rtf}), "Rich"},
        {"unloadable string falls to RTF",
         payload({unloadable(PasteboardType::string, 3, "x"), rtf}), "Rich"},
        {"unreadable RTF falls to HTML",
         payload({representation(PasteboardType::rtf, "not rtf"), html}), " Bold "},
        {"HTML alone", payload({html}), " Bold "},
        {"file URL gives no text", payload({fileUrl("file:///tmp/a.txt")}), std::nullopt},
        {"image gives no text", payload({image}), std::nullopt},
        {"no representations", payload({}), std::nullopt},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(payloadPlainText(test.item), test.expected);
    }
}

} // namespace
} // namespace pellora
