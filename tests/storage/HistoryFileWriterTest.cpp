// The one writer of the history's metadata: each whole write is a new generation, a journal
// names the generation it follows, and no manifest is written that the store would not open.
#include "StorageTestSupport.h"

#include "storage/HistoryFileWriter.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestJournal.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace pellora {
namespace {

using storagetest::storedClip;

class HistoryFileWriterTest : public storagetest::StoreTest {
protected:
    HistoryFileWriterTest() { fileSystem.createFolder(rootPath()); }

    HistoryFileWriter writer(std::int64_t maximumBytes = HistoryFileWriter::maximumManifestBytes)
    {
        return HistoryFileWriter(fileSystem,
                                 {.root = rootPath(),
                                  .blobs = path(QStringLiteral("Blobs")),
                                  .manifest = path(QStringLiteral("History.json")),
                                  .backupManifest = path(QStringLiteral("History.backup.json")),
                                  .journal = path(QStringLiteral("History.journal"))},
                                 std::nullopt, 0, 0, maximumBytes);
    }

    static StoredManifest manifestOf(int clips)
    {
        StoredManifest manifest;
        for (int index = 0; index < clips; ++index)
            manifest.clips.append(storedClip(Date::fromSecondsSinceReferenceDate(800000000)));
        return manifest;
    }

    static QByteArray lineOf(const StoredClip &clip)
    {
        ManifestChange change;
        change.front = {clip};
        return change.encodedLine();
    }

    StoredManifest manifestOnDisk() const
    {
        return StoredManifest::decode(readFile(QStringLiteral("History.json")));
    }
};

TEST_F(HistoryFileWriterTest, EachWholeWriteIsANewGenerationThatItsJournalNames)
{
    HistoryFileWriter files = writer();
    EXPECT_FALSE(files.acceptsChanges()) << "no manifest to follow yet";
    files.writeWhole(manifestOf(1));
    EXPECT_EQ(manifestOnDisk().generation, 1);
    ASSERT_TRUE(files.acceptsChanges());

    const StoredClip added = storedClip(Date::fromSecondsSinceReferenceDate(800000001));
    files.appendToJournal(lineOf(added));
    ManifestJournal journal = ManifestJournal::read(readFile(QStringLiteral("History.journal")));
    ASSERT_TRUE(journal.header);
    EXPECT_EQ(journal.header->generation, 1);
    EXPECT_EQ(journal.changes.size(), 1);

    // A journal the next whole write cannot delete is replaced by the next one.
    fileSystem.failNext(FileSystemStep::removeItem, EIO, QStringLiteral("History.journal"));
    files.writeWhole(manifestOf(2));
    EXPECT_EQ(manifestOnDisk().generation, 2);
    ASSERT_TRUE(exists(QStringLiteral("History.journal")));
    journal = ManifestJournal::read(readFile(QStringLiteral("History.journal")));
    EXPECT_TRUE(journal.isOlderThan(manifestOnDisk()));
    EXPECT_FALSE(files.hasJournal());

    files.appendToJournal(lineOf(added));
    journal = ManifestJournal::read(readFile(QStringLiteral("History.journal")));
    ASSERT_TRUE(journal.header);
    EXPECT_EQ(journal.header->generation, 2);
    EXPECT_EQ(journal.changes.size(), 1) << "nothing of the older journal";
    EXPECT_TRUE(journal.belongsTo(manifestOnDisk()));
}

// A whole write renamed into place whose folder cannot be synced has failed, but the manifest
// there is its generation: changes after it start a journal that names that one, so that they
// are applied to it (and to nothing older).
TEST_F(HistoryFileWriterTest, WholeWriteWhoseFolderSyncFailsIsFollowedByItsOwnJournal)
{
    HistoryFileWriter files = writer();
    files.writeWhole(manifestOf(1));
    files.appendToJournal(lineOf(storedClip(Date::fromSecondsSinceReferenceDate(800000001))));
    const StoredManifest folded = manifestOf(3);
    fileSystem.failNext(FileSystemStep::syncFolder, EIO, QStringLiteral("History.json"));
    try {
        files.writeWhole(folded);
        FAIL() << "written";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.operation(), FileOperation::syncFolder);
    }
    ASSERT_EQ(manifestOnDisk(), folded) << "renamed into place";

    const StoredClip added = storedClip(Date::fromSecondsSinceReferenceDate(800000002));
    files.appendToJournal(lineOf(added));
    StoredManifest expected = folded;
    expected.clips.prepend(added);
    EXPECT_EQ(readSavedHistory(rootPath()), expected);
}

// The store reads manifests up to the size it writes: a larger history is refused when it is
// saved, with the store's error, never written to be set aside at the next start.
TEST_F(HistoryFileWriterTest, ManifestLargerThanAnyTheStoreOpensIsNotWritten)
{
    HistoryFileWriter files = writer(2000);
    files.writeWhole(manifestOf(1));
    const QByteArray before = readFile(QStringLiteral("History.json"));
    ASSERT_LT(before.size(), 2000);
    try {
        files.writeWhole(manifestOf(10));
        FAIL() << "written";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
        EXPECT_TRUE(error.errorDescription().contains(historyStoreTexts().manifestTooLarge));
    }
    EXPECT_EQ(readFile(QStringLiteral("History.json")), before);
}

} // namespace
} // namespace pellora
