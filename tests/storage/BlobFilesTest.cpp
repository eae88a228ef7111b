#include "StorageTestSupport.h"

#include "model/ClipboardDataError.h"
#include "platform/crypto/Crypto.h"
#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreTexts.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using storagetest::StoreTest;

const QUuid clipID = QUuid(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
const QString clipFolder = QStringLiteral("Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

class BlobFiles : public StoreTest {
protected:
    std::unique_ptr<ClipboardHistoryStore> store = openStore();

    // Two payload items: two representations, then one.
    ClipboardItem twoPayloadItems() const
    {
        return ClipboardItem({
            .id = clipID,
            .createdAt = clock.now(),
            .kind = ClipboardItem::Kind::content,
            .title = QStringLiteral("two"),
            .items =
                {ClipboardPayloadItem({ClipboardRepresentation(QStringLiteral("../../a"), "first"),
                                       ClipboardRepresentation(QStringLiteral("b"), "second")}),
                 ClipboardPayloadItem({ClipboardRepresentation(QStringLiteral("c"), "third")})},
        });
    }
};

// A clip's representations lie one after another in its first blob file: its folder holds one
// file, whatever the number of representations, each found by its offset.
TEST_F(BlobFiles, KeepsEveryRepresentationInOneFileInOrder)
{
    const StoredClip stored = store->writeBlobs(twoPayloadItems());
    EXPECT_EQ(entries(clipFolder), QStringList{QStringLiteral("0-0.blob")});
    EXPECT_EQ(readFile(clipFolder + QStringLiteral("/0-0.blob")), "firstsecondthird");
    EXPECT_EQ(permissions(clipFolder), 0700u);
    EXPECT_EQ(permissions(clipFolder + QStringLiteral("/0-0.blob")), 0600u);
    ASSERT_EQ(stored.items.size(), 2);
    const StoredRepresentation &first = stored.items[0].representations[0];
    EXPECT_EQ(first.type, QStringLiteral("../../a"));
    EXPECT_EQ(first.byteCount, 5);
    EXPECT_EQ(first.contentHash, sha256Hex("first"));
    EXPECT_EQ(first.relativePath, clipFolder + QStringLiteral("/0-0.blob"));
    const std::optional<std::int64_t> offsets[] = {stored.items[0].representations[0].offset,
                                                   stored.items[0].representations[1].offset,
                                                   stored.items[1].representations[0].offset};
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 5);
    EXPECT_EQ(offsets[2], 11);
    EXPECT_EQ(stored.items[1].representations[0].relativePath, first.relativePath);
    EXPECT_EQ(stored.contentFingerprint, twoPayloadItems().duplicateFingerprint());
    EXPECT_EQ(entries(QStringLiteral("Blobs")),
              QStringList{QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427")});

    // The bytes read back through the resolved item, each its own.
    const ClipboardItem resolved = store->resolveClip(stored);
    EXPECT_EQ(resolved.items()[0].representations[0].loadData(), "first");
    EXPECT_EQ(resolved.items()[0].representations[1].loadData(), "second");
    EXPECT_EQ(resolved.items()[1].representations[0].loadData(), "third");
    EXPECT_FALSE(resolved.items()[1].representations[0].inMemoryData);

    // A shared file cut short: the representations past its end say so, those before it read.
    writeFile(clipFolder + QStringLiteral("/0-0.blob"), "firstsec");
    EXPECT_EQ(resolved.items()[0].representations[0].loadData(), "first");
    EXPECT_THROW(resolved.items()[0].representations[1].loadData(), ClipboardDataError);
    EXPECT_THROW(resolved.items()[1].representations[0].loadData(), ClipboardDataError);
}

// A clip of one representation is stored as every earlier version stored it, and a clip that
// an earlier version stored with a file for each representation still reads.
TEST_F(BlobFiles, OneRepresentationHasItsFileAloneAndEarlierClipsStillRead)
{
    const ClipboardItem text({.id = clipID,
                              .createdAt = clock.now(),
                              .title = QStringLiteral("alone"),
                              .items = {ClipboardPayloadItem(
                                  {ClipboardRepresentation(QStringLiteral("t"), "alone")})}});
    const StoredClip stored = store->writeBlobs(text);
    EXPECT_FALSE(stored.items[0].representations[0].offset);
    EXPECT_EQ(readFile(clipFolder + QStringLiteral("/0-0.blob")), "alone");
    QByteArray json;
    {
        json::JsonStreamWriter writer(&json);
        stored.writeJson(writer);
    }
    EXPECT_FALSE(json.contains("offset")) << json.constData();

    // Written by an earlier version: a file for each representation, no offsets.
    StoredClip earlier = store->writeBlobs(twoPayloadItems());
    fileSystem.removeItem(path(clipFolder));
    writeFile(clipFolder + QStringLiteral("/0-0.blob"), "first");
    writeFile(clipFolder + QStringLiteral("/0-1.blob"), "second");
    writeFile(clipFolder + QStringLiteral("/1-0.blob"), "third");
    for (qsizetype i = 0; i < earlier.items.size(); ++i) {
        for (qsizetype j = 0; j < earlier.items[i].representations.size(); ++j) {
            earlier.items[i].representations[j].offset = std::nullopt;
            earlier.items[i].representations[j].relativePath = blobRelativePath(clipID, i, j);
        }
    }
    const ClipboardItem resolved = store->resolveClip(earlier);
    EXPECT_EQ(resolved.items()[0].representations[1].loadData(), "second");
    EXPECT_EQ(resolved.items()[1].representations[0].loadData(), "third");
    EXPECT_EQ(SizeOnDisk(4096).contentOfClip(earlier), 3 * 4096);
}

TEST_F(BlobFiles, AnExistingFolderForTheSameIdentifierIsReplacedWhole)
{
    writeFile(clipFolder + QStringLiteral("/9-9.blob"), "stale");
    store->writeBlobs(twoPayloadItems());
    EXPECT_EQ(entries(clipFolder).size(), 1);
    EXPECT_FALSE(exists(clipFolder + QStringLiteral("/9-9.blob")));
}

TEST_F(BlobFiles, AnyFailedStepLeavesNoFolderBehind)
{
    for (const FileSystemStep step :
         {FileSystemStep::createFolder, FileSystemStep::newFile, FileSystemStep::syncNewFiles,
          FileSystemStep::syncFolderEntries, FileSystemStep::moveItem}) {
        SCOPED_TRACE(int(step));
        fileSystem.failNext(step, ENOSPC);
        try {
            store->writeBlobs(twoPayloadItems());
            ADD_FAILURE() << "writeBlobs succeeded";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteRepresentation);
            EXPECT_TRUE(error.errorDescription().startsWith(
                QStringLiteral("Clipboard content could not be saved: ")));
            EXPECT_FALSE(error.text().contains(QStringLiteral("also could not be removed")));
        }
        EXPECT_TRUE(entries(QStringLiteral("Blobs")).isEmpty());
    }
}

TEST_F(BlobFiles, UnreadableSourceBytesFailTheWrite)
{
    const ClipboardItem item({
        .id = clipID,
        .createdAt = clock.now(),
        .title = QStringLiteral("gone"),
        .items = {ClipboardPayloadItem(
            {ClipboardRepresentation(QStringLiteral("t"), 4, sha256Hex("gone"), std::nullopt,
                                     QUrl::fromLocalFile(path(QStringLiteral("nowhere.blob"))))})},
    });
    EXPECT_THROW(store->writeBlobs(item), HistoryStoreError);
    EXPECT_TRUE(entries(QStringLiteral("Blobs")).isEmpty());
}

TEST_F(BlobFiles, AStagingFolderThatCannotBeRemovedIsNamedInTheError)
{
    fileSystem.failNext(FileSystemStep::newFile, ENOSPC);
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, QStringLiteral(".staging-"));
    try {
        store->writeBlobs(twoPayloadItems());
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_TRUE(error.text().contains(
            QStringLiteral(" The incomplete payload also could not be removed: ")))
            << error.text().toStdString();
    }
    // The leftover goes at the next opening.
    ASSERT_EQ(entries(QStringLiteral("Blobs")).size(), 1);
    EXPECT_TRUE(entries(QStringLiteral("Blobs"))[0].startsWith(
        QStringLiteral(".staging-1B4E28BA-2FA1-11D2-883F-0016D3CCA427-")));
    openStore();
    EXPECT_TRUE(entries(QStringLiteral("Blobs")).isEmpty());
}

StoredManifest generation(StoredManifest manifest, std::int64_t number)
{
    manifest.generation = number;
    return manifest;
}

TEST_F(BlobFiles, SaveWritesTheManifestThenTheSameBytesAsItsCopy)
{
    StoredManifest manifest;
    manifest.clips.append(store->writeBlobs(twoPayloadItems()));
    store->saveManifest(manifest);
    // The first whole write of the history is its first generation.
    EXPECT_EQ(readFile(QStringLiteral("History.json")), generation(manifest, 1).encoded());
    EXPECT_EQ(readFile(QStringLiteral("History.backup.json")), generation(manifest, 1).encoded());
    EXPECT_EQ(permissions(QStringLiteral("History.json")), 0600u);
    EXPECT_EQ(permissions(QStringLiteral("History.backup.json")), 0600u);
    // saveManifest leaves the store's own manifest to its callers.
    EXPECT_TRUE(store->manifest().clips.isEmpty());
}

TEST_F(BlobFiles, AFailedCopyStillCountsAsSavedWithANotice)
{
    StoredManifest manifest;
    manifest.clips.append(store->writeBlobs(twoPayloadItems()));
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, QStringLiteral("History.backup.json"));
    EXPECT_NO_THROW(store->saveManifest(manifest));
    EXPECT_EQ(StoredManifest::decode(readFile(QStringLiteral("History.json"))), manifest);
    EXPECT_TRUE(store->latestIssue()->startsWith(
        QStringLiteral("History was saved, but its recovery copy could not be updated: ")));
}

TEST_F(BlobFiles, AFailedPrimaryWriteKeepsThePreviousFile)
{
    StoredManifest first;
    store->saveManifest(first);
    StoredManifest second;
    second.clips.append(store->writeBlobs(twoPayloadItems()));
    fileSystem.failNext(FileSystemStep::syncFile, EIO, QStringLiteral("History.json"));
    try {
        store->saveManifest(second);
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
        EXPECT_TRUE(error.errorDescription().startsWith(
            QStringLiteral("Clipboard history metadata could not be saved: ")));
    }
    EXPECT_EQ(readFile(QStringLiteral("History.json")), generation(first, 1).encoded());
    EXPECT_EQ(readFile(QStringLiteral("History.backup.json")), generation(first, 1).encoded());
}

TEST_F(BlobFiles, FolderRemovalFailuresBecomeTheNoticeAndTheLoopGoesOn)
{
    const QUuid other = QUuid::createUuid();
    writeFile(QStringLiteral("Blobs/%1/0-0.blob").arg(json::uuidString(other)), "x");
    store->writeBlobs(twoPayloadItems());
    fileSystem.failNext(FileSystemStep::removeItem, EACCES, clipFolder);
    store->removeBlobFolders({QUuid::createUuid(), clipID, other});
    store->waitUntilSaved();
    EXPECT_EQ(entries(QStringLiteral("Blobs")), QStringList{json::uuidString(clipID)});
    const QString notice = *store->latestIssue();
    EXPECT_TRUE(notice.startsWith(QStringLiteral(
        "Clipboard history was updated, but old stored content could not be removed: ")));

    // A folder that does not exist is no problem.
    store->takeLatestIssue();
    store->removeBlobFolders({QUuid::createUuid()});
    store->waitUntilSaved();
    EXPECT_FALSE(store->latestIssue());
    fileSystem.failNext(FileSystemStep::removeItem, EACCES, clipFolder);
    EXPECT_THROW(store->removeBlobFolder(clipID), FileSystemError);
}

} // namespace
} // namespace pellora
