#include "model/ClipboardItem.h"

#include "ItemFixtures.h"
#include "platform/crypto/Crypto.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace itemfixtures;
using Kind = ClipboardItem::Kind;

ClipboardRepresentation rtf(const QByteArray &bytes)
{
    return representation(PasteboardType::rtf, bytes);
}

ClipboardRepresentation html(const QByteArray &bytes)
{
    return representation(PasteboardType::html, bytes);
}

// --- Kind ----------------------------------------------------------------------------------

TEST(ClipboardItemKind, RawValuesParseExactly)
{
    QStringList rawValues;
    for (Kind kind : ClipboardItem::allKinds)
        rawValues.append(ClipboardItem::kindRawValue(kind));
    EXPECT_EQ(rawValues, QStringList({"Text", "Image", "File", "Rich Text", "Content"}));
    EXPECT_EQ(ClipboardItem::kindFromRawValue(u"Rich Text"), Kind::richText);
    EXPECT_EQ(ClipboardItem::kindFromRawValue(u"rich text"), std::nullopt);
    EXPECT_EQ(ClipboardItem::kindFromRawValue(u"RichText"), std::nullopt);
}

// --- Search index ----------------------------------------------------------------------------

TEST(ClipboardItemSearchIndex, RichTextIsFoldedIntoTokens)
{
    const ClipboardItem item = itemfixtures::item(
        {payload({rtf("{\\rtf1\\ansi H\\'e9llo World}")})}, Kind::richText, "Hello");
    EXPECT_EQ(item.searchIndex().toString(), u"hello rich text hello world");
}

TEST(ClipboardItemSearchIndex, FieldsThenRepresentationsInOrder)
{
    ClipboardItem::Fields fields = allFieldsSet();
    fields.items = {
        payload({text("Body"), fileUrl("file:///home/u/My%20Docs/Two%20Words.txt")}),
        payload({
            rtf("not rtf {"),               // unreadable RTF: its UTF-8 text
            html("<b>Bold</b> &amp; more"), // HTML through the tag stripper
            representation(PasteboardType::string, QByteArray("\xc3\x28", 2)), // not UTF-8
            unloadable(PasteboardType::string, 4, "0000"),                     // cannot load
            representation("com.example.custom", "not searchable"),
            representation(PasteboardType::rtf, QByteArray("\xff{", 2)), // neither RTF nor UTF-8
        }),
        payload({fileUrl("not a url")}),
    };
    const ClipboardItem item(fields);
    EXPECT_EQ(item.searchIndex().toString(),
              u"t sub note edit rec q1 q2 f k tmpl content app org.app body /home/u/my "
              u"docs/two words.txt two words.txt not rtf { bold & more not a url");
}

TEST(ClipboardItemSearchIndex, WithoutPayloadHoldsOnlyTheFields)
{
    ClipboardItem::Fields fields = allFieldsSet();
    fields.snippet = SnippetDefinition{std::nullopt, std::nullopt, "", false};
    fields.recognizedQRPayloads = {};
    fields.subtitle = "";
    const ClipboardItem item(fields);
    EXPECT_EQ(item.searchIndex().toString(), u"t note edit rec content app org.app");
}

TEST(ClipboardItemSearchIndex, GivenTextIsKeptAndMissingLastCopiedIsCreation)
{
    ClipboardItem::Fields fields = allFieldsSet();
    fields.searchIndex = QStringLiteral("Stale Index");
    fields.lastCopiedAt.reset();
    const ClipboardItem item(fields);
    EXPECT_EQ(item.searchIndex().toString(), u"Stale Index");
    EXPECT_EQ(item.lastCopiedAt(), item.createdAt());
}

// --- Builders ------------------------------------------------------------------------------

TEST(ClipboardItemBuilders, EachChangesOnlyItsFieldsAndRecomputesTheIndex)
{
    const ClipboardItem original(allFieldsSet());

    const ClipboardItem copied =
        original.updatingLastCopied(Date{800000000}, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(copied.lastCopiedAt(), Date{800000000});
    EXPECT_EQ(copied.sourceApplicationName(), u"App");
    EXPECT_EQ(copied.sourceApplicationIconReference(), u"IconReference");
    EXPECT_EQ(copied.sourceApplicationBundleIdentifier(), std::nullopt);
    EXPECT_EQ(copied.searchIndex().toString(), u"t sub note edit rec q1 q2 f k tmpl content app");

    const ClipboardItem renamed = original.updatingLastCopied(
        Date{1}, QStringLiteral("Other"), QStringLiteral("org.other"), QStringLiteral("OtherIcon"));
    EXPECT_EQ(renamed.sourceApplicationName(), u"Other");
    EXPECT_EQ(renamed.sourceApplicationBundleIdentifier(), u"org.other");
    EXPECT_EQ(renamed.sourceApplicationIconReference(), u"OtherIcon");

    const ClipboardItem detailed =
        original.updatingDetails(QStringLiteral("New Title"), std::nullopt, QString());
    EXPECT_EQ(detailed.title(), u"New Title");
    EXPECT_EQ(detailed.note(), std::nullopt);
    EXPECT_EQ(detailed.editedText(), QString());
    EXPECT_EQ(detailed.plainText(), QString());
    EXPECT_EQ(detailed.searchIndex().toString(),
              u"new title sub rec q1 q2 f k tmpl content app org.app");

    ClipboardItem::Fields unanalysedFields = allFieldsSet();
    unanalysedFields.imageAnalysisCompleted = false;
    const ClipboardItem analysed =
        ClipboardItem(unanalysedFields).updatingImageAnalysis(std::nullopt, {});
    EXPECT_TRUE(analysed.imageAnalysisCompleted());
    EXPECT_EQ(analysed.recognizedText(), std::nullopt);
    EXPECT_TRUE(analysed.recognizedQRPayloads().isEmpty());
    EXPECT_EQ(analysed.searchIndex().toString(), u"t sub note edit f k tmpl content app org.app");

    const ClipboardItem unsnipped = original.updatingSnippet(std::nullopt);
    EXPECT_EQ(unsnipped.snippet(), std::nullopt);
    EXPECT_EQ(unsnipped.searchIndex().toString(), u"t sub note edit rec q1 q2 content app org.app");

    const QUuid newId = QUuid::fromString(QStringLiteral("{99999999-2222-4333-8444-555555555555}"));
    const ClipboardItem renumbered = original.updatingIdentifier(newId);
    EXPECT_EQ(renumbered.id(), newId);
    ClipboardItem::Fields expected = original.fields();
    expected.id = newId;
    EXPECT_EQ(renumbered, ClipboardItem(expected));
    EXPECT_EQ(renumbered.searchIndex().toString(), original.searchIndex().toString());
}

// --- Plain text, web address, files --------------------------------------------------------

TEST(ClipboardItemPlainText, EditedTextThenEveryPayloadItem)
{
    EXPECT_EQ(item({payload({text("a")}), payload({rtf("{\\rtf1 b}")})}).plainText(), u"a\nb");
    EXPECT_EQ(item({}).plainText(), QString());
    EXPECT_EQ(item({payload({text("a")}), payload({fileUrl("file:///x")})}).plainText(),
              std::nullopt);
    ClipboardItem::Fields fields = item({payload({fileUrl("file:///x")})}).fields();
    fields.editedText = QString();
    EXPECT_EQ(ClipboardItem(fields).plainText(), QString());
}

TEST(ClipboardItemWebUrl, OnlyOneHttpAddress)
{
    const struct {
        const char *name;
        QList<ClipboardPayloadItem> items;
        std::optional<QString> expected;
    } cases[] = {
        {"secure address with spaces and a line feed",
         {payload({text("  https://example.com/path?q=1 \n")})},
         "https://example.com/path?q=1"},
        {"upper-case scheme", {payload({text("HTTP://EXAMPLE.COM")})}, "http://example.com"},
        {"two payload items",
         {payload({text("https://example.com")}), payload({text("https://example.com")})},
         std::nullopt},
        {"ftp", {payload({text("ftp://example.com/file")})}, std::nullopt},
        {"no scheme", {payload({text("example.com")})}, std::nullopt},
        {"not a URL", {payload({text("https://exa mple.com")})}, std::nullopt},
        {"no text", {payload({fileUrl("file:///tmp/a")})}, std::nullopt},
        {"no payload", {}, std::nullopt},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<QUrl> url = item(test.items).webURL();
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, test.expected);
    }
}

TEST(ClipboardItemFiles, StandardizedFileUrlsAndWhichAreMissing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString present = folder.filePath(QStringLiteral("Two Words.txt"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QUrl presentUrl = QUrl::fromLocalFile(present);
    const QString goneA = folder.filePath(QStringLiteral("gone-a.txt"));
    const QString goneB = folder.filePath(QStringLiteral("gone-b.txt"));

    const ClipboardItem allPresent =
        item({payload({text("x"), fileUrl(presentUrl.toString(QUrl::FullyEncoded))}),
              payload({text("no file")})});
    EXPECT_EQ(allPresent.fileURLs(), QList<QUrl>({presentUrl}));
    EXPECT_EQ(allPresent.missingFileURLs(), std::nullopt);
    EXPECT_EQ(ClipboardItem::missingFilesMessage(allPresent.missingFileURLs()), std::nullopt);
    EXPECT_EQ(item({}).missingFileURLs(), std::nullopt);
    EXPECT_TRUE(item({}).fileURLs().isEmpty());

    const ClipboardItem someGone = item({
        payload(
            {fileUrl(QUrl::fromLocalFile(folder.path()).toString() + "/./sub/../gone-a.txt"),
             fileUrl(presentUrl.toString(QUrl::FullyEncoded))}), // only the first file URL counts
        payload({fileUrl(presentUrl.toString(QUrl::FullyEncoded))}),
        payload({fileUrl("https://example.com/not-a-file")}),
        payload({fileUrl(QUrl::fromLocalFile(goneB).toString())}),
    });
    const QList<QUrl> expectedMissing = {QUrl::fromLocalFile(goneA), QUrl::fromLocalFile(goneB)};
    EXPECT_EQ(someGone.fileURLs(),
              QList<QUrl>({expectedMissing[0], presentUrl, expectedMissing[1]}));
    EXPECT_EQ(someGone.missingFileURLs(), expectedMissing);
    EXPECT_EQ(ClipboardItem::missingFilesMessage(someGone.missingFileURLs()),
              "2 files are missing, including " + goneA +
                  ". The complete transaction cannot be copied or pasted.");
    EXPECT_EQ(ClipboardItem::missingFilesMessage(QList<QUrl>{QUrl::fromLocalFile(goneB)}),
              "Missing file: " + goneB);
    EXPECT_EQ(ClipboardItem::missingFilesMessage(QList<QUrl>{}), std::nullopt);
}

// --- Summaries and representations --------------------------------------------------------

TEST(ClipboardItemSummaries, FirstRuleThatApplies)
{
    const auto png = representation(PasteboardType::png, encoded(samplePicture(), "PNG"));
    const auto custom = representation("com.example.a", "a");
    const ClipboardItem summarized = item({
        payload({text("x"), fileUrl("file:///home/u/My%20Docs/Two%20Words.txt")}),
        payload({png, text("line one\nline two\r\n")}),
        payload({png}),
        payload({custom, representation("com.example.b", "b")}),
        payload({custom}),
        payload({text(""), custom}),
        payload({fileUrl("https://example.com/a"), text("web")}),
    });
    EXPECT_EQ(
        summarized.payloadSummaries(),
        QStringList({"Two Words.txt", "line one line two\r ", "Image 3", "Item 4 \u00B7 2 formats",
                     "Item 5 \u00B7 1 formats", "Item 6 \u00B7 2 formats", "web"}));
    EXPECT_TRUE(item({}).payloadSummaries().isEmpty());
}

TEST(ClipboardItemRepresentations, ImagesRtfAndHtml)
{
    const QByteArray tiff = encoded(samplePicture(), "TIFF");
    QStringEncoder toUtf16(QStringEncoder::Utf16BE);
    const QByteArray utf16Html = toUtf16(QStringLiteral("<p>Größe</p>"));
    const ClipboardItem mixed = item({
        payload({text("a"), representation(PasteboardType::png, "not a picture")}),
        payload({unloadable(PasteboardType::rtf, 3, "00"), rtf("{\\rtf1 second}"),
                 representation(PasteboardType::tiff, tiff), html(utf16Html)}),
    });
    EXPECT_EQ(mixed.allRepresentations().size(), 6);
    QStringList imageTypes;
    for (const ClipboardRepresentation &image : mixed.imageRepresentations())
        imageTypes.append(image.type);
    EXPECT_EQ(imageTypes, QStringList({"public.png", "public.tiff"}));
    const std::optional<QImage> image = mixed.firstImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), samplePicture().size());
    EXPECT_EQ(mixed.rtfData(), std::nullopt); // the first RTF cannot load; no other is tried
    EXPECT_EQ(mixed.htmlText(), u"<p>Größe</p>");

    EXPECT_EQ(item({payload({rtf("{\\rtf1 x}")})}).rtfData(), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(item({payload({text("a")})}).firstImage(), std::nullopt);
    // Bytes of another format under a picture type are not decoded, not even as that format:
    // an icon file's reader is not meant for hostile input.
    EXPECT_EQ(item({payload({representation(PasteboardType::png, tiff)})}).firstImage(),
              std::nullopt);
    const QByteArray icon = encoded(samplePicture(), "ICNS");
    if (!icon.isEmpty()) {
        EXPECT_EQ(item({payload({representation(PasteboardType::png, icon)})}).firstImage(),
                  std::nullopt);
    }
    EXPECT_EQ(item({payload({html(QByteArray("\xff\xfe\x41", 3))})}).htmlText(), std::nullopt);
}

// --- Equality and hashing ------------------------------------------------------------------

TEST(ClipboardItemEquality, CanonicalTextsAndStoredFieldsOnly)
{
    ClipboardItem::Fields precomposed = allFieldsSet();
    precomposed.title = QStringLiteral("Caf\u00E9");
    precomposed.snippet->templateText = QStringLiteral("\u00C5ngstr\u00F6m");
    precomposed.items = {payload({text("abc")})};
    ClipboardItem::Fields decomposed = precomposed;
    decomposed.title = QStringLiteral("Cafe\u0301");
    decomposed.snippet->templateText = QStringLiteral("A\u030Angstro\u0308m");
    const ClipboardItem a(precomposed);
    const ClipboardItem b(decomposed);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<ClipboardItem>()(a), std::hash<ClipboardItem>()(b));

    ClipboardItem::Fields otherIndex = precomposed;
    otherIndex.searchIndex = a.searchIndex().toString() + QStringLiteral(" extra");
    EXPECT_NE(a, ClipboardItem(otherIndex));

    ClipboardItem::Fields reordered = precomposed;
    reordered.items = {payload({text("abc"), representation("com.example", "x")})};
    ClipboardItem::Fields reorderedBack = reordered;
    reorderedBack.items = {payload({representation("com.example", "x"), text("abc")})};
    reorderedBack.searchIndex = ClipboardItem(reordered).searchIndex();
    EXPECT_NE(ClipboardItem(reordered), ClipboardItem(reorderedBack));

    ClipboardItem::Fields withoutUse = precomposed;
    withoutUse.lastUsedAt.reset();
    EXPECT_NE(a, ClipboardItem(withoutUse));
}

TEST(ClipboardItemEquality, WhereTheBytesLiveTakesNoPart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray bytes("abc");
    QFile blob(folder.filePath(QStringLiteral("0-0.blob")));
    ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
    blob.write(bytes);
    blob.close();
    const ClipboardRepresentation inFile(PasteboardType::string, 3, sha256Hex(bytes), std::nullopt,
                                         QUrl::fromLocalFile(blob.fileName()));

    const ClipboardItem inMemoryItem = item({payload({text("abc")})});
    const ClipboardItem fileBackedItem = item({payload({inFile})});
    EXPECT_EQ(inMemoryItem, fileBackedItem);
    EXPECT_EQ(qHash(inMemoryItem, 7), qHash(fileBackedItem, 7));
    EXPECT_EQ(fileBackedItem.plainText(), u"abc");
    EXPECT_EQ(fileBackedItem.duplicateFingerprint(), inMemoryItem.duplicateFingerprint());
}

} // namespace
} // namespace pellora
