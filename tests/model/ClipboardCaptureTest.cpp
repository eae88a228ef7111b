#include "model/ClipboardCapture.h"
#include "model/ClipboardCaptureError.h"
#include "platform/clock/ManualClock.h"
#include "platform/image/ImageDecoding.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace pellora {

namespace {

using Entry = InMemoryPasteboard::ForeignEntry;
using Item = InMemoryPasteboard::ForeignItem;

ClipboardCapturePolicy allowingEverything()
{
    ClipboardCapturePolicy policy;
    policy.maximumTransactionBytes = 1 << 20;
    policy.maximumRepresentationBytes = 1 << 20;
    return policy;
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return pngData(image).value();
}

Entry entry(const QString &type, const QByteArray &bytes)
{
    return Entry{type, bytes};
}

Entry text(const QString &content)
{
    return entry(PasteboardType::string, content.toUtf8());
}

Entry fileUrl(const QString &path)
{
    return entry(PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded());
}

class ClipboardCaptureTest : public ::testing::Test {
protected:
    std::optional<ClipboardItem>
    capture(const QList<Item> &items, const ClipboardCapturePolicy &policy = allowingEverything(),
            std::optional<QString> bundleIdentifier = std::nullopt)
    {
        pasteboard.copyFromOtherApplication(items);
        return captureFromPasteboard(pasteboard, policy, QStringLiteral("Editor"), bundleIdentifier,
                                     QStringLiteral("/apps/editor.desktop"), clock);
    }

    ClipboardCaptureError captureError(const QList<Item> &items,
                                       const ClipboardCapturePolicy &policy)
    {
        try {
            capture(items, policy);
        } catch (const ClipboardCaptureError &error) {
            return error;
        }
        ADD_FAILURE() << "the capture did not throw";
        return ClipboardCaptureError::unsupportedPasteboardItem(-1);
    }

    static QStringList types(const ClipboardPayloadItem &item)
    {
        QStringList result;
        for (const ClipboardRepresentation &representation : item.representations)
            result.append(representation.type);
        return result;
    }

    InMemoryPasteboard pasteboard;
    ManualClock clock;
};

TEST_F(ClipboardCaptureTest, ExcludedApplicationIsRefusedWithoutReadingThePasteboard)
{
    ClipboardCapturePolicy policy = allowingEverything();
    policy.excludedBundleIdentifiers = {QStringLiteral("org.keepassxc.keepassxc")};
    EXPECT_FALSE(capture({{text("hunter2")}}, policy, QStringLiteral("org.keepassxc.keepassxc")));
    EXPECT_EQ(pasteboard.contentReadCount(), 0);
    // The same application under another name the alias table knows: the desktop-file id of
    // an entry the user added matches copies attributed by the built-in identifier, and back.
    EXPECT_FALSE(capture({{text("hunter2")}}, policy, QStringLiteral("org.keepassxc.KeePassXC")));
    policy.excludedBundleIdentifiers = {QStringLiteral("org.keepassxc.KeePassXC")};
    EXPECT_FALSE(capture({{text("hunter2")}}, policy, QStringLiteral("org.keepassxc.keepassxc")));
    // Names the table does not know match exactly.
    policy.excludedBundleIdentifiers = {QStringLiteral("org.gnome.gedit")};
    EXPECT_FALSE(capture({{text("draft")}}, policy, QStringLiteral("org.gnome.gedit")));
    EXPECT_TRUE(capture({{text("draft")}}, policy, QStringLiteral("org.gnome.Gedit")));

    // Entries stored by earlier versions under other identifiers still protect the Linux
    // applications, by their desktop-file ids and their window classes.
    const struct {
        const char *stored;
        const char *source;
    } earlier[] = {{"com.apple.keychainaccess", "org.gnome.seahorse.Application"},
                   {"com.agilebits.onepassword7", "1Password"},
                   {"in.sinew.Enpass-Desktop", "enpass"},
                   {"me.proton.pass", "Proton Pass"},
                   {"com.bitwarden.desktop", "bitwarden"}};
    for (const auto &entry : earlier) {
        policy.excludedBundleIdentifiers = {QString::fromUtf8(entry.stored)};
        EXPECT_FALSE(capture({{text("hunter2")}}, policy, QString::fromUtf8(entry.source)))
            << entry.stored;
    }
}

TEST_F(ClipboardCaptureTest, AnyMarkerOnAnyItemRefusesTheTransactionBeforeContentIsRead)
{
    QStringList markers = sensitiveMarkerTypes().values();
    markers.append(remoteClipboardMarkerType);
    ASSERT_EQ(markers.size(), 8);
    for (const QString &marker : markers) {
        const int readsBefore = pasteboard.contentReadCount();
        EXPECT_FALSE(capture({{text("first")}, {text("second"), entry(marker, {})}}))
            << marker.toStdString();
        EXPECT_EQ(pasteboard.contentReadCount(), readsBefore) << marker.toStdString();
    }
}

TEST_F(ClipboardCaptureTest, EmptyOrUnreadablePasteboardGivesNothing)
{
    EXPECT_FALSE(capture({}));
    pasteboard.copyStringFromOtherApplication(QStringLiteral("held by a hung owner"));
    pasteboard.makeUnreadable();
    EXPECT_FALSE(captureFromPasteboard(pasteboard, allowingEverything(), std::nullopt, std::nullopt,
                                       std::nullopt, clock));
}

TEST_F(ClipboardCaptureTest, ItemWithNothingToKeepFailsWithItsNumber)
{
    ClipboardCapturePolicy policy = allowingEverything();
    policy.storesImages = false;
    policy.storesOtherContent = false;
    const ClipboardCaptureError first =
        captureError({{entry(PasteboardType::png, pngBytes(2, 2))}}, policy);
    EXPECT_EQ(first, ClipboardCaptureError::unsupportedPasteboardItem(0));
    EXPECT_EQ(first.errorDescription(), QStringLiteral("Clipboard item 1 has no supported "
                                                       "representation, so the transaction was "
                                                       "not stored."));
    // Preferred types never come back as other content.
    policy.storesOtherContent = true;
    EXPECT_EQ(captureError({{text("a")}, {entry(PasteboardType::png, pngBytes(2, 2))}}, policy),
              ClipboardCaptureError::unsupportedPasteboardItem(1));
    // A type listed but not handed over counts as absent.
    EXPECT_EQ(captureError({{Entry{PasteboardType::string, std::nullopt}}}, policy),
              ClipboardCaptureError::unsupportedPasteboardItem(0));
}

TEST_F(ClipboardCaptureTest, RepresentationsFollowThePreferredOrderThenOtherContent)
{
    const QString custom = QStringLiteral("application/x-custom");
    const std::optional<ClipboardItem> item =
        capture({{entry(custom, "c"), entry(PasteboardType::rtf, "{\\rtf1 a}"), text("a"),
                  entry(PasteboardType::tiff, "tiff")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(types(item->items().at(0)), (QStringList{PasteboardType::tiff, PasteboardType::string,
                                                       PasteboardType::rtf, custom}));

    ClipboardCapturePolicy policy = allowingEverything();
    policy.storesRichText = false;
    policy.storesOtherContent = false;
    EXPECT_EQ(selectRepresentationTypes({PasteboardType::html, PasteboardType::pdf, custom,
                                         PasteboardType::string, PasteboardType::fileURL},
                                        policy),
              (QStringList{PasteboardType::fileURL, PasteboardType::pdf, PasteboardType::string}));
}

TEST_F(ClipboardCaptureTest, ZeroByteRepresentationIsKept)
{
    const std::optional<ClipboardItem> item = capture({{text("")}});
    ASSERT_TRUE(item);
    ASSERT_EQ(item->items().at(0).representations.size(), 1);
    EXPECT_EQ(item->items().at(0).representations.at(0).byteCount, 0);
}

TEST_F(ClipboardCaptureTest, PrimaryRepresentationLimitIsInclusive)
{
    ClipboardCapturePolicy policy = allowingEverything();
    policy.maximumRepresentationBytes = 10;
    EXPECT_TRUE(capture({{text("0123456789")}}, policy));
    const ClipboardCaptureError error = captureError({{text("0123456789A")}}, policy);
    // The transfer stopped at the limit: only "more than" is known.
    EXPECT_EQ(error,
              ClipboardCaptureError::representationTooLarge(PasteboardType::string, 11, 10, true));
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The text takes more than the maximum item size of 10 bytes on disk."));
}

// The refusal names the content as users know it, in the limit's unit.
TEST(ClipboardCaptureErrorTest, SizeRefusalSpeaksOfTheContentInTheLimitsUnit)
{
    const std::int64_t eightMB = 8 * 1024 * 1024;
    const struct {
        QString type;
        std::int64_t size;
        std::int64_t limit;
        bool lowerBound;
        const char *text;
    } cases[] = {
        {PasteboardType::string, 9437175, eightMB, true,
         "The text takes more than the maximum item size of 8 MB on disk."},
        {PasteboardType::png, 9437184, eightMB, false,
         "The PNG image takes 9 MB on disk, more than the maximum item size of 8 MB."},
        // Just over the limit never reads as the limit itself.
        {PasteboardType::html, eightMB + 1, eightMB, false,
         "The HTML takes 8.1 MB on disk, more than the maximum item size of 8 MB."},
        {PasteboardType::rtf, 3000, 2048, false,
         "The rich text takes 3 KB on disk, more than the maximum item size of 2 KB."},
        {QStringLiteral("application/x-other"), 2 * eightMB, 1536 * 1024 * 1024LL, true,
         "The application/x-other content takes more than the maximum item size of 1.5 GB on "
         "disk."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            ClipboardCaptureError::representationTooLarge(c.type, c.size, c.limit, c.lowerBound)
                .errorDescription(),
            QString::fromUtf8(c.text));
    }
}

TEST_F(ClipboardCaptureTest, PrimaryRepresentationsTogetherOverTheLimitFailAtTheItemThatBreaksIt)
{
    ClipboardCapturePolicy policy = allowingEverything();
    policy.maximumTransactionBytes = 10;
    const ClipboardCaptureError error =
        captureError({{text("123456")}, {text("123456")}, {text("1")}}, policy);
    EXPECT_EQ(error, ClipboardCaptureError::transactionTooLarge(12, 10));
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The copy takes 12 bytes on disk, more than the maximum item size "
                             "of 10 bytes."));
}

// The transaction limit measures what the history stores: the content in whole blocks of one
// file, so a copy of exactly the limit is kept however many representations make it up.
TEST_F(ClipboardCaptureTest, TransactionLimitCountsTheContentInWholeBlocks)
{
    ClipboardCapturePolicy policy = allowingEverything();
    policy.blockSize = 4096;
    policy.maximumTransactionBytes = 8192;
    policy.maximumRepresentationBytes = 8192;
    EXPECT_TRUE(capture({{text(QString(8192, u'a'))}}, policy));
    const std::optional<ClipboardItem> two =
        capture({{text(QString(4000, u'a')), entry(PasteboardType::rtf, QByteArray(100, 'r'))},
                 {text(QString(4000, u'b'))}},
                policy);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->allRepresentations().size(), 3);
    // Over the limit by a byte: the room is the next whole block.
    const ClipboardCaptureError error =
        captureError({{text(QString(4097, u'a'))}, {text(QString(4096, u'b'))}}, policy);
    EXPECT_EQ(error, ClipboardCaptureError::transactionTooLarge(12288, 8192));
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The copy takes 12 KB on disk, more than the maximum item size of "
                             "8 KB."));
}

TEST_F(ClipboardCaptureTest, EveryTransferIsBoundedByTheRoomTheLimitsLeave)
{
    using Reads = QList<std::pair<QString, std::int64_t>>;
    ClipboardCapturePolicy policy = allowingEverything();
    policy.maximumRepresentationBytes = 100;
    policy.maximumTransactionBytes = 150;
    const std::optional<ClipboardItem> item =
        capture({{text(QString(60, u'a')), entry(PasteboardType::html, QByteArray(50, 'h')),
                  entry(PasteboardType::rtf, QByteArray(40, 'r'))},
                 {text(QString(50, u'b'))}},
                policy);
    ASSERT_TRUE(item);
    EXPECT_EQ(pasteboard.boundedReads(), (Reads{{PasteboardType::string, 100},
                                                {PasteboardType::string, 90},
                                                {PasteboardType::rtf, 40},
                                                {PasteboardType::html, 0}}));
    EXPECT_EQ(types(item->items().at(0)),
              (QStringList{PasteboardType::string, PasteboardType::rtf}));

    // Once the capture is bound to fail, later items are only asked whether they have
    // something, and the error is the one the first item's size gives.
    InMemoryPasteboard fresh;
    fresh.copyFromOtherApplication(QList<Item>{{text(QString(20, u'c'))}, {text("d")}});
    policy.maximumRepresentationBytes = 10;
    try {
        captureFromPasteboard(fresh, policy, std::nullopt, std::nullopt, std::nullopt, clock);
        ADD_FAILURE() << "an oversized copy was captured";
    } catch (const ClipboardCaptureError &error) {
        EXPECT_EQ(error, ClipboardCaptureError::representationTooLarge(PasteboardType::string, 20,
                                                                       10, true));
    }
    EXPECT_EQ(fresh.boundedReads(),
              (Reads{{PasteboardType::string, 10}, {PasteboardType::string, 0}}));
}

TEST_F(ClipboardCaptureTest, FurtherRepresentationsThatDoNotFitAreDroppedSilently)
{
    ClipboardCapturePolicy policy = allowingEverything();
    policy.maximumTransactionBytes = 10;
    std::optional<ClipboardItem> item =
        capture({{text("hello"), entry(PasteboardType::rtf, "{\\rtf1 hello}")}}, policy);
    ASSERT_TRUE(item);
    EXPECT_EQ(types(item->items().at(0)), QStringList{PasteboardType::string});

    // Every primary first, then further representations in item order while they fit.
    policy.maximumTransactionBytes = 9;
    item = capture({{text("aa"), entry(PasteboardType::rtf, "bbb")},
                    {text("cc"), entry(PasteboardType::rtf, "ddd")}},
                   policy);
    ASSERT_TRUE(item);
    EXPECT_EQ(types(item->items().at(0)),
              (QStringList{PasteboardType::string, PasteboardType::rtf}));
    EXPECT_EQ(types(item->items().at(1)), QStringList{PasteboardType::string});
}

TEST_F(ClipboardCaptureTest, OneFileIsSummarizedByItsNameAndFolderEvenWhenFilesAreNotStored)
{
    std::optional<ClipboardItem> item =
        capture({{fileUrl("/home/ann/Reports/Q3 plan.pdf"), text("Q3 plan.pdf")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::file);
    EXPECT_EQ(item->title(), QStringLiteral("Q3 plan.pdf"));
    EXPECT_EQ(item->subtitle(), QStringLiteral("/home/ann/Reports"));

    ClipboardCapturePolicy policy = allowingEverything();
    policy.storesFiles = false;
    item = capture({{fileUrl("/home/ann/Reports/Q3 plan.pdf"), text("Q3 plan.pdf")}}, policy);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::file);
    EXPECT_EQ(types(item->items().at(0)), QStringList{PasteboardType::string});
    EXPECT_EQ(captureError({{fileUrl("/home/ann/a.txt")}}, policy),
              ClipboardCaptureError::unsupportedPasteboardItem(0));
}

TEST_F(ClipboardCaptureTest, SeveralFilesAreCountedAndOtherTransactionsCountItems)
{
    std::optional<ClipboardItem> item = capture(
        {{fileUrl("/srv/a/one.txt")}, {fileUrl("/srv/b/two.txt")}, {fileUrl("/srv/c/three")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::file);
    EXPECT_EQ(item->title(), QStringLiteral("3 files"));
    EXPECT_EQ(item->subtitle(), QStringLiteral("/srv/a"));

    item = capture({{fileUrl("/srv/a/one.txt")}, {text("not a file")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::content);
    EXPECT_EQ(item->title(), QStringLiteral("2 items"));
    EXPECT_EQ(item->subtitle(), QStringLiteral("Clipboard transaction"));
}

TEST_F(ClipboardCaptureTest, TextTitlesAreTrimmedAndCutAtThreeHundredCharacters)
{
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7"); // one character, four units
    const struct {
        QString copied;
        QString title;
    } cases[] = {
        {QString(400, u'a'), QString(300, u'a') + QStringLiteral("...")},
        {QString(300, u'a'), QString(300, u'a')},
        {QStringLiteral("\n\n  Hello\nWorld \n\n"), QStringLiteral("Hello\nWorld")},
        {QStringLiteral(" \n\t\n "), QString()},
        {QString(299, u'a') + flag + flag, QString(299, u'a') + flag + QStringLiteral("...")},
    };
    for (const auto &testCase : cases) {
        const std::optional<ClipboardItem> item = capture({{text(testCase.copied)}});
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind(), ClipboardItem::Kind::text);
        EXPECT_EQ(item->title(), testCase.title);
        EXPECT_FALSE(item->subtitle());
    }
}

TEST_F(ClipboardCaptureTest, RichTextAndOtherContentSummaries)
{
    std::optional<ClipboardItem> item = capture({{entry(PasteboardType::html, "<b>x</b>")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::richText);
    EXPECT_EQ(item->title(), QStringLiteral("Rich Text"));
    EXPECT_FALSE(item->subtitle());

    item = capture({{entry(PasteboardType::pdf, "%PDF-1.4")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::content);
    EXPECT_EQ(item->title(), QStringLiteral("Clipboard Item"));
    EXPECT_EQ(item->subtitle(), QStringLiteral("1 formats"));
}

TEST_F(ClipboardCaptureTest, ImagesAreSummarizedWithTheSizeOfTheFirstDecodableImage)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "WEBP"));
    std::optional<ClipboardItem> item = capture(
        {{entry(PasteboardType::png, "not an image"), entry(PasteboardType::tiff, "nor this"),
          entry(PasteboardType::jpeg, {}), entry(PasteboardType::gif, pngBytes(640, 480)),
          entry(PasteboardType::webp, webp), text("caption")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::image);
    EXPECT_EQ(item->title(), QStringLiteral("Image"));
    // A PNG declared as GIF is not read: only the format a type declares is decoded.
    EXPECT_EQ(item->subtitle(), QStringLiteral("1920 x 1080"));

    item = capture({{entry(PasteboardType::png, "\x89PNG\r\n\x1a\n broken")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::image);
    EXPECT_FALSE(item->subtitle());

    // The size comes from the header: a picture far over the decoding bound (20000 x 20000
    // pixels announced, a token of pixel data after) still gets its subtitle.
    const QByteArray header("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
                            "\x00\x00\x4e\x20\x00\x00\x4e\x20\x08\x02\x00\x00\x00\x6c\x12\xd1"
                            "\x6e\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x40\x05\x00"
                            "\x00\x10\x00\x01\x39\xbd\x8f\x65\x00\x00\x00\x00\x49\x45\x4e\x44"
                            "\xae\x42\x60\x82",
                            68);
    ASSERT_FALSE(decodeImage(header));
    item = capture({{entry(PasteboardType::png, header)}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->subtitle(), QStringLiteral("20000 x 20000"));
}

TEST_F(ClipboardCaptureTest, NewItemCarriesItsSourceAndTheClockTime)
{
    const std::optional<ClipboardItem> item = capture(
        {{text("Grüße aus Köln")}}, allowingEverything(), QStringLiteral("org.gnome.gedit"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->id().isNull());
    EXPECT_EQ(item->createdAt(), clock.now());
    EXPECT_EQ(item->lastCopiedAt(), clock.now());
    EXPECT_FALSE(item->lastUsedAt());
    EXPECT_EQ(item->sourceApplicationName(), QStringLiteral("Editor"));
    EXPECT_EQ(item->sourceApplicationBundleIdentifier(), QStringLiteral("org.gnome.gedit"));
    EXPECT_EQ(item->sourceApplicationIconReference(), QStringLiteral("/apps/editor.desktop"));
    EXPECT_FALSE(item->isPinned());
    EXPECT_FALSE(item->imageAnalysisCompleted());
    EXPECT_TRUE(item->searchIndex().toString().contains(QStringLiteral("koln")))
        << item->searchIndex().toString().toStdString();
    const ClipboardRepresentation &representation = item->items().at(0).representations.at(0);
    EXPECT_EQ(representation.inMemoryData, QStringLiteral("Grüße aus Köln").toUtf8());
    EXPECT_FALSE(representation.backingFileURL());
}

} // namespace

} // namespace pellora
