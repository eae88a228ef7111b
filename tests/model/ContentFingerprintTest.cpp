#include "model/ContentFingerprint.h"

#include "ItemFixtures.h"
#include "platform/crypto/Crypto.h"
#include "platform/image/UncompressedPng.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace itemfixtures;

const QString abcDigest =
    QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
const QString emptyDigest =
    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString twoLinesDigest = // "line1\nline2"
    QStringLiteral("683376e290829b482c2655745caffa7a1dccfa10afaa62dac2b42dd6c68d0f83");
const QString myFileUrlDigest = // "file:///home/u/My%20File.txt"
    QStringLiteral("6093d88a0444b9c29b4664dc2f6547449279860b243a8e4d81be0e9e8029e11f");
const QString bFileUrlDigest = // "file:///home/u/b.txt"
    QStringLiteral("63eb8397208b453f51426a332212d24d26857bd9632edc71a2845ef07fea4ca6");

struct FingerprintCase {
    const char *name;
    QList<ClipboardPayloadItem> items;
    std::optional<QString> editedText;
    QString expected;
};

// Every content class, with the exact stored text of its fingerprint.
TEST(ContentFingerprint, ExactFormsForEachContentClass)
{
    const QByteArray rtfBytes("{\\rtf1 Hi}");
    const QByteArray htmlBytes("<b>Hi</b>");
    const QList<FingerprintCase> cases = {
        {"plain text", {payload({text("abc")})}, {}, "0[text:3:" + abcDigest + "]"},
        {"CR LF line endings",
         {payload({text("line1\r\nline2")})},
         {},
         "0[text:11:" + twoLinesDigest + "]"},
        {"CR line endings",
         {payload({text("line1\rline2")})},
         {},
         "0[text:11:" + twoLinesDigest + "]"},
        {"trailing space differs",
         {payload({text("line1\nline2 ")})},
         {},
         "0[text:12:f2b487914282edc652186154a49bebfbcac8dd29b61316fcdb9eb93683d39637]"},
        {"only the first string counts",
         {payload({text("abc"), representation(PasteboardType::string, "other")})},
         {},
         "0[text:3:" + abcDigest + "]"},
        {"edited text replaces the payload",
         {payload({text("abc")})},
         QStringLiteral("line1\r\nline2"),
         "text:11:" + twoLinesDigest},
        {"empty edited text", {}, QString(), "text:0:" + emptyDigest},
        {"file with its text form",
         {payload({text("ignored"), fileUrl("file:///home/u/My%20File.txt")})},
         {},
         "0[file:28:" + myFileUrlDigest + "]"},
        {"file URL with dot segments",
         {payload({fileUrl("file:///home/u/./docs/../My%20File.txt")})},
         {},
         "0[file:28:" + myFileUrlDigest + "]"},
        {"two files in one payload item",
         {payload({fileUrl("file:///home/u/My%20File.txt"), fileUrl("file:///home/u/b.txt")})},
         {},
         "0[file:28:" + myFileUrlDigest + "|file:20:" + bFileUrlDigest + "]"},
        {"file text that is no URL",
         {payload({fileUrl("not a url")})},
         {},
         "0[file:9:d8b5bf9b9fd4760c61234d12614d80c96892c75fe92d8819c6320f1ca6b3533d]"},
        {"text that is not UTF-8",
         {payload({representation(PasteboardType::string, QByteArray("\xff\xfe\x00", 3))})},
         {},
         "0[text:3:ba778c0261008c8f71ae4061ad0162ffcbe63b52c91f89f236738131d1217ec7]"},
        {"text whose file is gone reads no bytes",
         {payload({unloadable(PasteboardType::string, 5, abcDigest)})},
         {},
         "0[text:5:" + abcDigest + "]"},
        {"image that makes no picture",
         {payload({representation(PasteboardType::png, "notapng"),
                   representation(PasteboardType::tiff, encoded(samplePicture(), "TIFF"))})},
         {},
         "0[image:7:84b43f6d79a9335d09ab13942419200d2c4b53d3af709ad403a021b617a89701]"},
        {"image whose file is gone",
         {payload({unloadable(PasteboardType::jpeg, 42, abcDigest)})},
         {},
         "0[image:42:" + abcDigest + "]"},
        {"RTF and HTML in stored order",
         {payload({representation(PasteboardType::rtf, rtfBytes),
                   representation(PasteboardType::html, htmlBytes),
                   representation("com.example.other", "x")})},
         {},
         "0[public.rtf:10:4970fdf7930f170c25e65fa92030a7475f566fef88903bdd3c5ec5aa1b0e4b48"
         "|public.html:9:10a4f3c9c746b7dd87cca513b3d6d66b6ee35dd3e7a34f76101abb8704748806]"},
        {"HTML before RTF",
         {payload({representation(PasteboardType::html, htmlBytes),
                   representation(PasteboardType::rtf, rtfBytes)})},
         {},
         "0[public.html:9:10a4f3c9c746b7dd87cca513b3d6d66b6ee35dd3e7a34f76101abb8704748806"
         "|public.rtf:10:4970fdf7930f170c25e65fa92030a7475f566fef88903bdd3c5ec5aa1b0e4b48]"},
        {"custom types sorted",
         {payload({representation("com.example.b", "custom-b"),
                   representation("com.example.a", "custom-a")})},
         {},
         "0[com.example.a:8:a537bcfeff4098d2a9c28760516551f03f93c8558973ba58fa1bd077a279d694"
         "|com.example.b:8:5c684f1128cb01c50d7f425fc15e185778cfcc08aa2440c9031eefd886cc4615]"},
        {"payload item without representations", {payload({})}, {}, "0[]"},
        {"no payload items", {}, {}, ""},
        {"several payload items",
         {payload({text("abc")}), payload({text("line1\nline2")})},
         {},
         "0[text:3:" + abcDigest + "]||1[text:11:" + twoLinesDigest + "]"},
    };
    for (const FingerprintCase &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(duplicateFingerprint(test.editedText, test.items), test.expected);
    }
}

TEST(ContentFingerprint, ImagesFingerprintByTheirPngForm)
{
    const QImage picture = samplePicture();
    const QByteArray png = encoded(picture, "PNG");
    const QByteArray tiff = encoded(picture, "TIFF");
    ASSERT_FALSE(tiff.isEmpty());

    const std::optional<QByteArray> canonicalPng = uncompressedPngData(picture);
    ASSERT_TRUE(canonicalPng);
    const QString expected = QStringLiteral("image:") + QString::number(canonicalPng->size()) +
                             u':' + sha256Hex(*canonicalPng);
    EXPECT_EQ(payloadFingerprint({representation(PasteboardType::png, png)}), expected);
    // The same picture captured as TIFF is a duplicate of the PNG capture.
    EXPECT_EQ(payloadFingerprint({representation(PasteboardType::tiff, tiff)}), expected);
    // A later string still wins over the picture.
    EXPECT_EQ(payloadFingerprint({representation(PasteboardType::png, png), text("abc")}),
              "text:3:" + abcDigest);
}

TEST(ContentFingerprint, CustomTypesFingerprintAlikeInAnyOrder)
{
    const auto a = representation("com.example.a", "custom-a");
    const auto b = representation("com.example.b", "custom-b");
    EXPECT_EQ(payloadFingerprint({a, b}), payloadFingerprint({b, a}));
}

TEST(ContentFingerprint, SortRepresentationsIsByteOrderAndStable)
{
    QList<ClipboardRepresentation> representations = {
        representation(PasteboardType::string, "1"), representation("Custom", "2"),
        representation("com.example.b", "3"),        representation("com.example.a", "4"),
        representation("com.example.a", "5"),        representation("com.example", "6"),
    };
    sortRepresentations(representations);
    QStringList order;
    for (const ClipboardRepresentation &representation : representations)
        order.append(representation.type + u'=' + QString::fromUtf8(*representation.inMemoryData));
    EXPECT_EQ(order, QStringList({"Custom=2", "com.example=6", "com.example.a=4", "com.example.a=5",
                                  "com.example.b=3", "public.utf8-plain-text=1"}));
}

TEST(ContentFingerprint, DataFormAndLineEndings)
{
    EXPECT_EQ(dataFingerprint(u"text", "abc"), "text:3:" + abcDigest);
    EXPECT_EQ(normalizedLineEndingsUtf8(u"a\r\r\nb\rc\n"), QByteArray("a\n\nb\nc\n"));
}

} // namespace
} // namespace pellora
