// Recording in two halves: the content's fingerprint and files prepared on a worker thread,
// the commit on the store's thread; and the fingerprint computed once per record.

#include "StorageTestSupport.h"

#include "model/ClipboardCaptureError.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QBuffer>
#include <QImage>
#include <future>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace storagetest;

class PreparedRecord : public StoreTest {
protected:
    std::unique_ptr<ClipboardHistoryStore> store = openStore();

    QStringList stagingFolders() const { return blobFolders().filter(QStringLiteral(".staging-")); }
};

TEST_F(PreparedRecord, PreparedOnAWorkerAndCommittedLikeRecord)
{
    recordText(*store, QStringLiteral("older"));
    clock.advance(1);
    const ClipboardItem item = textItem(QStringLiteral("new"), clock.now());
    auto prepared = std::async(std::launch::async, [&] {
                        return store->prepareRecord(item, largeLimit, largeLimit);
                    }).get();
    EXPECT_EQ(prepared.fingerprint(), item.duplicateFingerprint());
    EXPECT_EQ(stagingFolders().size(), 1);
    fileSystem.resetCallCounts();

    const auto outcome = store->record(std::move(prepared), unlimited());
    EXPECT_FALSE(outcome.wasDuplicate);
    EXPECT_EQ(titles(store->listClips()), texts({"new", "older"}));
    EXPECT_EQ(outcome.clip.items()[0].representations[0].loadData(), "new");
    EXPECT_TRUE(stagingFolders().isEmpty());
    // On the store's thread: a rename and one manifest save (both files), no content written.
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(titles(openStore()->listClips()), texts({"new", "older"}));
}

TEST_F(PreparedRecord, DuplicateRefreshesTheStoredClipAndDropsTheStagedFiles)
{
    const QUuid stored = recordText(*store, QStringLiteral("same")).clip.id();
    recordText(*store, QStringLiteral("other"));
    clock.advance(1);
    // Over the size limits too: a duplicate is refreshed whatever its size.
    auto prepared = store->prepareRecord(textItem(QStringLiteral("same"), clock.now()), 1, 1);
    const auto outcome = store->record(std::move(prepared), unlimited());
    EXPECT_TRUE(outcome.wasDuplicate);
    EXPECT_EQ(outcome.clip.id(), stored);
    EXPECT_EQ(titles(store->listClips()), texts({"same", "other"}));
    EXPECT_EQ(blobFolders().size(), 2);
}

TEST_F(PreparedRecord, NewItemOverTheLimitsIsRefusedOnRecord)
{
    auto prepared =
        store->prepareRecord(textItem(QStringLiteral("12345"), clock.now()), 4, largeLimit);
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_THROW(store->record(std::move(prepared), unlimited()), ClipboardCaptureError);
    EXPECT_TRUE(store->manifest().clips.isEmpty());
    EXPECT_TRUE(blobFolders().isEmpty());
}

TEST_F(PreparedRecord, UnrecordedPreparationLeavesNothingBehind)
{
    {
        auto prepared = store->prepareRecord(textItem(QStringLiteral("dropped"), clock.now()),
                                             largeLimit, largeLimit);
        auto moved = std::move(prepared);
        EXPECT_EQ(stagingFolders().size(), 1);
    }
    EXPECT_TRUE(blobFolders().isEmpty());
}

// The image rule decodes the picture and encodes it as PNG: record computes it once, and the
// clip it stores carries that very value, even when the source file is gone by the time the
// stored form is made.
TEST_F(StoreTest, RecordComputesTheFingerprintOnce)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    const QString source = fileSystem.path(QStringLiteral("capture.jpeg"));
    fileSystem.writeFileAtomically(source, jpeg);
    const ClipboardRepresentation inMemory(PasteboardType::jpeg, jpeg);
    const ClipboardItem item({.id = QUuid::createUuid(),
                              .createdAt = clock.now(),
                              .kind = ClipboardItem::Kind::image,
                              .title = QStringLiteral("Image"),
                              .searchIndex = QStringLiteral("image"),
                              .items = {ClipboardPayloadItem({ClipboardRepresentation(
                                  PasteboardType::jpeg, inMemory.byteCount, inMemory.contentHash,
                                  std::nullopt, QUrl::fromLocalFile(source))})}});
    const QString fingerprint = item.duplicateFingerprint();
    ASSERT_TRUE(fingerprint.startsWith(QStringLiteral("0[image:")));
    ASSERT_NE(fingerprint, QStringLiteral("0[image:%1:%2]")
                               .arg(inMemory.byteCount)
                               .arg(inMemory.contentHash.toString()));

    const auto store = openStore();
    // Once the blob file is written, the source disappears: a second fingerprint could only
    // fall back to the recorded size and hash.
    fileSystem.runAtStep(FileSystemStep::writeFileAtomically, [&](const QString &target) {
        if (target.contains(QStringLiteral(".staging-")) && fileSystem.exists(source))
            fileSystem.removeItem(source);
    });
    store->record(item, unlimited(), largeLimit, largeLimit);
    fileSystem.clearActions();
    ASSERT_EQ(store->manifest().clips.size(), 1);
    EXPECT_EQ(store->manifest().clips[0].contentFingerprint, fingerprint);
}

} // namespace
} // namespace pellora
