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
                                 std::nullopt, 0, {}, maximumBytes);
    }

    // Writes the manifest whole as the history that holds every line of the journal so far.
    static void writeWhole(HistoryFileWriter &files, const StoredManifest &manifest)
    {
        files.writeWhole([&] { return std::pair(manifest, files.linesHeldNow()); });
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
    writeWhole(files, manifestOf(1));
    EXPECT_EQ(manifestOnDisk().generation, 1);
    ASSERT_TRUE(files.acceptsChanges());

    const StoredClip added = storedClip(Date::fromSecondsSinceReferenceDate(800000001));
    files.appendToJournal(lineOf(added), 1);
    ManifestJournal journal =
        ManifestJournal::read(readFile(QStringLiteral("History.journal")), manifestOnDisk());
    ASSERT_TRUE(journal.header);
    EXPECT_EQ(journal.header->generation, 1);
    EXPECT_EQ(journal.changes.size(), 1);

    // A journal the next whole write cannot rewrite stays, and the manifest names the line of
    // it that it holds: only lines appended later apply to it.
    fileSystem.failNext(FileSystemStep::writeData, EIO, QStringLiteral("History.journal"));
    writeWhole(files, manifestOf(2));
    EXPECT_EQ(manifestOnDisk().generation, 2);
    EXPECT_EQ(manifestOnDisk().foldedJournal,
              (StoredManifest::FoldedJournal{.generation = 1, .lines = 1}));
    ASSERT_TRUE(exists(QStringLiteral("History.journal")));
    journal = ManifestJournal::read(readFile(QStringLiteral("History.journal")), manifestOnDisk());
    EXPECT_TRUE(journal.belongsTo(manifestOnDisk()));
    EXPECT_TRUE(journal.changes.isEmpty()) << "the line the manifest holds is passed over";

    files.appendToJournal(lineOf(added), 1);
    journal = ManifestJournal::read(readFile(QStringLiteral("History.journal")), manifestOnDisk());
    EXPECT_EQ(journal.heldLines, 1);
    EXPECT_EQ(journal.changes.size(), 1) << "the line appended after the whole write";

    // The next whole write takes the journal whole: it goes on as its header alone.
    writeWhole(files, manifestOf(3));
    EXPECT_TRUE(journalHoldsNoChange());
    EXPECT_FALSE(files.hasJournal());
    files.appendToJournal(lineOf(added), 1);
    journal = ManifestJournal::read(readFile(QStringLiteral("History.journal")), manifestOnDisk());
    ASSERT_TRUE(journal.header);
    EXPECT_EQ(journal.header->generation, 3);
    EXPECT_EQ(journal.changes.size(), 1);
    StoredManifest newer;
    newer.generation = 4;
    EXPECT_TRUE(journal.isOlderThan(newer));
}

// A whole write renamed into place whose folder cannot be synced has failed, but the manifest
// there may be its generation: changes after it go on into the journal, which applies to that
// one (it names the lines it holds) as to the one before.
TEST_F(HistoryFileWriterTest, WholeWriteWhoseFolderSyncFailsIsFollowedByItsOwnJournal)
{
    HistoryFileWriter files = writer();
    writeWhole(files, manifestOf(1));
    files.appendToJournal(lineOf(storedClip(Date::fromSecondsSinceReferenceDate(800000001))), 1);
    const StoredManifest folded = manifestOf(3);
    fileSystem.failNext(FileSystemStep::syncFolder, EIO, QStringLiteral("History.json"));
    try {
        writeWhole(files, folded);
        FAIL() << "written";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.operation(), FileOperation::syncFolder);
    }
    ASSERT_EQ(manifestOnDisk(), folded) << "renamed into place";

    const StoredClip added = storedClip(Date::fromSecondsSinceReferenceDate(800000002));
    files.appendToJournal(lineOf(added), 1);
    StoredManifest expected = folded;
    expected.clips.prepend(added);
    EXPECT_EQ(readSavedHistory(rootPath()), expected);
}

// The store reads manifests up to the size it writes: a larger history is refused when it is
// saved, with the store's error, never written to be set aside at the next start.
TEST_F(HistoryFileWriterTest, ManifestLargerThanAnyTheStoreOpensIsNotWritten)
{
    HistoryFileWriter files = writer(2000);
    writeWhole(files, manifestOf(1));
    const QByteArray before = readFile(QStringLiteral("History.json"));
    ASSERT_LT(before.size(), 2000);
    try {
        writeWhole(files, manifestOf(10));
        FAIL() << "written";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
        EXPECT_TRUE(error.errorDescription().contains(historyStoreTexts().manifestTooLarge));
    }
    EXPECT_EQ(readFile(QStringLiteral("History.json")), before);
}

} // namespace
} // namespace pellora
