#include "model/PasteboardWriteBack.h"
#include "model/ClipboardDataError.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {

namespace {

ClipboardRepresentation representation(const QString &type, const QByteArray &bytes)
{
    return ClipboardRepresentation(type, bytes);
}

ClipboardItem entryWith(QList<ClipboardPayloadItem> items,
                        std::optional<QString> editedText = std::nullopt)
{
    return ClipboardItem(ClipboardItem::Fields{.id = QUuid::createUuid(),
                                               .title = QStringLiteral("entry"),
                                               .editedText = std::move(editedText),
                                               .items = std::move(items)});
}

ClipboardPayloadItem textItem(const QString &text)
{
    return ClipboardPayloadItem({representation(PasteboardType::string, text.toUtf8())});
}

PasteboardItemContents contents(QList<PasteboardEntry> entries)
{
    return PasteboardItemContents{std::move(entries)};
}

class PasteboardWriteBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        pasteboard.copyStringFromOtherApplication(QStringLiteral("held before"));
        before = pasteboard.contents();
        countBefore = pasteboard.changeCount();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    template <typename Write> ClipboardDataError failure(Write write)
    {
        try {
            write();
        } catch (const ClipboardDataError &error) {
            return error;
        }
        ADD_FAILURE() << "the write did not throw";
        return ClipboardDataError::plainTextUnavailable();
    }

    void expectUntouched()
    {
        EXPECT_EQ(pasteboard.contents(), before);
        EXPECT_EQ(pasteboard.changeCount(), countBefore);
    }

    QTemporaryDir folder;
    InMemoryPasteboard pasteboard;
    QList<PasteboardItemContents> before;
    std::int64_t countBefore = 0;
};

TEST_F(PasteboardWriteBackTest, FullWriteCarriesEveryRepresentationInOrder)
{
    const QByteArray png("\x89PNG fake", 9);
    const ClipboardItem item =
        entryWith({ClipboardPayloadItem({representation(PasteboardType::string, "Hi"),
                                         representation(PasteboardType::rtf, "{\\rtf1 Hi}")}),
                   ClipboardPayloadItem({representation(PasteboardType::png, png)})});
    const std::int64_t count = writeToPasteboard(item, pasteboard);
    // One change: the contents are replaced in one step, never emptied first.
    EXPECT_EQ(count, countBefore + 1);
    EXPECT_EQ(count, pasteboard.changeCount());
    EXPECT_EQ(pasteboard.contents(),
              (QList<PasteboardItemContents>{
                  contents({{PasteboardType::string, "Hi"}, {PasteboardType::rtf, "{\\rtf1 Hi}"}}),
                  contents({{PasteboardType::png, png}})}));
}

TEST_F(PasteboardWriteBackTest, EditedTextReplacesTheWholePayload)
{
    const ClipboardItem item =
        entryWith({textItem("a"), textItem("b"), textItem("c")}, QStringLiteral("edited"));
    const QList<PasteboardItemContents> expected{contents({{PasteboardType::string, "edited"}})};
    writeToPasteboard(item, pasteboard);
    EXPECT_EQ(pasteboard.contents(), expected);
    writePlainTextToPasteboard(item, pasteboard);
    EXPECT_EQ(pasteboard.contents(), expected);
}

TEST_F(PasteboardWriteBackTest, PlainTextJoinsThePayloadTexts)
{
    const std::int64_t count =
        writePlainTextToPasteboard(entryWith({textItem("one"), textItem("two")}), pasteboard);
    EXPECT_EQ(count, countBefore + 1);
    EXPECT_EQ(count, pasteboard.changeCount());
    EXPECT_EQ(pasteboard.contents(),
              QList<PasteboardItemContents>{contents({{PasteboardType::string, "one\ntwo"}})});
}

TEST_F(PasteboardWriteBackTest, MissingReferencedFileBlocksBothWritesEvenAsText)
{
    const QString path = folder.filePath(QStringLiteral("gone report.txt"));
    const ClipboardItem item = entryWith(
        {ClipboardPayloadItem(
            {representation(PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded()),
             representation(PasteboardType::string, "gone report.txt")})},
        QStringLiteral("edited"));
    const ClipboardDataError expected = ClipboardDataError::missingReferencedFiles({path});
    EXPECT_EQ(failure([&] { writeToPasteboard(item, pasteboard); }), expected);
    EXPECT_EQ(failure([&] { writePlainTextToPasteboard(item, pasteboard); }), expected);
    EXPECT_EQ(expected.errorDescription(),
              QStringLiteral("The referenced file no longer exists: ") + path);
    expectUntouched();

    writeFile(QStringLiteral("gone report.txt"), "back");
    EXPECT_NO_THROW(checkReferencedFiles(item));
}

TEST_F(PasteboardWriteBackTest, DamagedBackingFileStopsTheWriteBeforeAnythingIsWritten)
{
    const QByteArray original("second item bytes");
    const QString path = writeFile(QStringLiteral("blob"), original);
    const ClipboardRepresentation stored = representation(PasteboardType::png, original);
    const ClipboardItem item =
        entryWith({textItem("first"), ClipboardPayloadItem({ClipboardRepresentation(
                                          PasteboardType::png, stored.byteCount, stored.contentHash,
                                          std::nullopt, QUrl::fromLocalFile(path))})});
    writeFile(QStringLiteral("blob"), "second item bytez");
    EXPECT_EQ(failure([&] { writeToPasteboard(item, pasteboard); }),
              ClipboardDataError::hashMismatch(PasteboardType::png));
    writeFile(QStringLiteral("blob"), "short");
    EXPECT_EQ(failure([&] { writeToPasteboard(item, pasteboard); }),
              ClipboardDataError::sizeMismatch(PasteboardType::png, original.size(), 5));
    expectUntouched();
}

TEST_F(PasteboardWriteBackTest, EntryWithoutPlainTextIsNotWrittenAsText)
{
    const ClipboardItem item =
        entryWith({ClipboardPayloadItem({representation(PasteboardType::png, "png")})});
    EXPECT_EQ(failure([&] { writePlainTextToPasteboard(item, pasteboard); }),
              ClipboardDataError::plainTextUnavailable());
    expectUntouched();
}

TEST_F(PasteboardWriteBackTest, EntryWithoutPayloadClearsThePasteboard)
{
    const ClipboardItem item = entryWith({});
    writeToPasteboard(item, pasteboard);
    EXPECT_TRUE(pasteboard.contents().isEmpty());
    writePlainTextToPasteboard(item, pasteboard);
    EXPECT_EQ(pasteboard.contents(),
              QList<PasteboardItemContents>{contents({{PasteboardType::string, ""}})});
}

TEST_F(PasteboardWriteBackTest, RefusalsAreReportedAndLeaveThePasteboardAsSpecified)
{
    const ClipboardItem item = entryWith({textItem("text")});

    pasteboard.refuseNextSetData();
    EXPECT_EQ(failure([&] { writeToPasteboard(item, pasteboard); }),
              ClipboardDataError::pasteboardWriteFailed());
    expectUntouched();

    // A refused write leaves what the pasteboard held: nothing is cleared before the write.
    pasteboard.refuseNextWrite();
    EXPECT_EQ(failure([&] { writeToPasteboard(item, pasteboard); }),
              ClipboardDataError::pasteboardWriteFailed());
    expectUntouched();

    pasteboard.refuseNextWrite();
    EXPECT_EQ(failure([&] { writePlainTextToPasteboard(item, pasteboard); }),
              ClipboardDataError::pasteboardWriteFailed());
    expectUntouched();
}

} // namespace

} // namespace pellora
