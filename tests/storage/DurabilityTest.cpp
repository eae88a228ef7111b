// What the history does about power cuts, crashes and full disks: the order in which folders
// are synced, the leftovers of interrupted writes, and removals on a full disk.

#include "StorageTestSupport.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreTexts.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace pellora {
namespace {

using storagetest::copyName;
using storagetest::listAfter;
using storagetest::primaryName;
using storagetest::StoreTest;

const QString goodClipFolder = storagetest::fixtureBlobPath.section(u'/', 0, 1);

// Records the file-system steps that make a commit durable, in the order they happen.
class DurabilityTest : public StoreTest {
protected:
    void logSteps()
    {
        for (const auto &[step, name] : {std::pair{FileSystemStep::moveItem, "move"},
                                         std::pair{FileSystemStep::syncFolderEntries, "sync"},
                                         std::pair{FileSystemStep::writeFileAtomically, "write"}}) {
            fileSystem.runAtStep(step, [this, name = QString::fromLatin1(name)](const QString &p) {
                log.append(name + u' ' + relativeToRoot(p));
            });
        }
    }
    QString relativeToRoot(const QString &absolute) const
    {
        return absolute.startsWith(rootPath()) ? absolute.mid(rootPath().size() + 1) : absolute;
    }
    qsizetype indexOf(const QString &entry) const { return log.indexOf(entry); }

    QStringList log;
};

TEST_F(DurabilityTest, NewClipFolderIsSyncedIntoBlobsBeforeTheManifestReferencesIt)
{
    const auto store = openStore();
    logSteps();
    const auto outcome = recordText(*store, QStringLiteral("hello"));
    const QString folder = QStringLiteral("Blobs/") + json::uuidString(outcome.clip.id());

    qsizetype moved = -1;
    for (qsizetype index = 0; index < log.size(); ++index) {
        if (log[index].startsWith(QStringLiteral("move Blobs/.staging-")))
            moved = index;
    }
    ASSERT_GE(moved, 0) << log.join(u'\n').toStdString();
    const qsizetype synced = indexOf(QStringLiteral("sync Blobs"));
    const qsizetype saved = indexOf(QStringLiteral("write ") + primaryName);
    EXPECT_LT(moved, synced) << log.join(u'\n').toStdString();
    EXPECT_LT(synced, saved) << log.join(u'\n').toStdString();
    EXPECT_TRUE(exists(folder));
}

// A clip's files are written, then made durable together, with the staging folder's names,
// before the folder is moved into place and the manifest names it; what that costs in syncs
// does not follow the number of files.
TEST_F(DurabilityTest, AClipsFilesAreSyncedTogetherBeforeTheFolderIsPlaced)
{
    const auto store = openStore();
    logSteps();
    for (const auto &[step, name] : {std::pair{FileSystemStep::newFile, "new"},
                                     std::pair{FileSystemStep::syncNewFiles, "sync files"}}) {
        fileSystem.runAtStep(step, [this, name = QString::fromLatin1(name)](const QString &p) {
            log.append(name + u' ' + relativeToRoot(p).section(u'/', 0, 1));
        });
    }
    const auto syncsOf = [&](qsizetype fileCount) {
        fileSystem.resetCallCounts();
        clock.advance(1);
        store->record(storagetest::fileListItem(fileCount, clock.now(), QString::number(fileCount)),
                      storagetest::unlimited(), storagetest::largeLimit, storagetest::largeLimit);
        int syncs = 0;
        for (const FileSystemStep step :
             {FileSystemStep::syncFile, FileSystemStep::syncFolder,
              FileSystemStep::syncFolderEntries, FileSystemStep::syncNewFiles})
            syncs += fileSystem.callCount(step);
        return syncs;
    };

    EXPECT_EQ(syncsOf(2), syncsOf(300));
    const QString trace = log.join(u'\n');
    const auto lastStartingWith = [&](const QString &prefix) {
        return log.lastIndexOf(QRegularExpression(QRegularExpression::escape(prefix) + ".*"));
    };
    const qsizetype lastNew = lastStartingWith(QStringLiteral("new "));
    const qsizetype synced = lastStartingWith(QStringLiteral("sync files "));
    ASSERT_GE(synced, 0) << trace.toStdString();
    const QString staging = log.at(synced).section(u' ', 2);
    const qsizetype stagingSynced = log.lastIndexOf(QStringLiteral("sync ") + staging);
    const qsizetype moved = lastStartingWith(QStringLiteral("move "));
    const qsizetype blobsSynced = log.lastIndexOf(QStringLiteral("sync Blobs"));
    const qsizetype saved = log.lastIndexOf(QStringLiteral("write ") + primaryName);
    EXPECT_EQ(log.count(QStringLiteral("sync files ") + staging), 1) << trace.toStdString();
    EXPECT_LT(lastNew, synced) << trace.toStdString();
    EXPECT_LT(synced, stagingSynced) << trace.toStdString();
    EXPECT_LT(stagingSynced, moved) << trace.toStdString();
    EXPECT_LT(moved, blobsSynced) << trace.toStdString();
    EXPECT_LT(blobsSynced, saved) << trace.toStdString();
}

// A long text's search text is in the clip's folder and durable before any record names it:
// staged with the payload for a new clip, written into the folder when a change alters it.
TEST_F(DurabilityTest, ASearchTextsFileIsDurableBeforeTheHistoryNamesIt)
{
    const auto store = openStore();
    logSteps();
    fileSystem.runAtStep(FileSystemStep::newFile, [this](const QString &p) {
        log.append(QStringLiteral("new ") + relativeToRoot(p).section(u'/', 2));
    });
    const auto outcome = recordText(*store, QString(20'000, u'y'));
    const QString trace = log.join(u'\n');
    const QRegularExpression searchFile(QStringLiteral("new search-[0-9a-f]{16}\\.txt"));
    const qsizetype staged = log.indexOf(searchFile);
    const qsizetype moved = log.indexOf(QRegularExpression(QStringLiteral("move Blobs/.*")));
    EXPECT_GE(staged, 0) << trace.toStdString();
    EXPECT_LT(staged, moved) << trace.toStdString();
    EXPECT_LT(moved, indexOf(QStringLiteral("write ") + primaryName)) << trace.toStdString();

    log.clear();
    store->updateDetails(outcome.clip.id(), outcome.clip.title(), QStringLiteral("a note"),
                         std::nullopt);
    const QString folder = QStringLiteral("Blobs/") + json::uuidString(outcome.clip.id());
    const qsizetype written = log.indexOf(QRegularExpression(
        QStringLiteral("write ") + QRegularExpression::escape(folder + QStringLiteral("/search-")) +
        QStringLiteral(".*")));
    EXPECT_GE(written, 0) << log.join(u'\n').toStdString();
    EXPECT_LT(written, indexOf(QStringLiteral("write ") + primaryName))
        << log.join(u'\n').toStdString();
}

TEST_F(DurabilityTest, FolderThatCannotBeSyncedIsNotReferenced)
{
    const auto store = openStore();
    fileSystem.failNext(FileSystemStep::syncFolderEntries, EIO, QStringLiteral("Blobs"));
    try {
        recordText(*store, QStringLiteral("hello"));
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteRepresentation);
    }
    EXPECT_TRUE(blobFolders().isEmpty());
    EXPECT_FALSE(exists(primaryName));
    EXPECT_TRUE(store->manifest().clips.isEmpty());
}

// A renamed manifest whose folder cannot be synced may not survive a power cut: the change is
// refused, not answered.
TEST_F(DurabilityTest, SaveWhoseFolderCannotBeSyncedIsRefused)
{
    const auto store = openStore();
    recordText(*store, QStringLiteral("kept"));
    for (const int error : {EIO, ENOSPC}) {
        fileSystem.failNext(FileSystemStep::syncFolder, error, primaryName);
        try {
            recordText(*store, QStringLiteral("refused"));
            ADD_FAILURE() << "answered";
        } catch (const HistoryStoreError &refusal) {
            EXPECT_EQ(refusal.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
        }
        EXPECT_EQ(storagetest::titles(store->listClips()), QStringList{QStringLiteral("kept")});
    }
}

TEST_F(DurabilityTest, DamagedManifestIsSyncedIntoRecoveryBeforeItIsRestored)
{
    installFixture(QStringLiteral("recovery/truncated.json"), primaryName);
    installFixture(QStringLiteral("recovery/good.json"), copyName);
    logSteps();
    const auto store = openStore();
    ASSERT_EQ(recoveryFolders().size(), 1);
    const QString folder = QStringLiteral("Recovery/") + recoveryFolders()[0];

    const qsizetype moved = indexOf(QStringLiteral("move ") + primaryName);
    const qsizetype syncedFolder = indexOf(QStringLiteral("sync ") + folder);
    const qsizetype syncedRecovery = indexOf(QStringLiteral("sync Recovery"));
    const qsizetype syncedRoot = log.lastIndexOf(QStringLiteral("sync "));
    const qsizetype restored = indexOf(QStringLiteral("write ") + primaryName);
    EXPECT_GE(moved, 0) << log.join(u'\n').toStdString();
    EXPECT_LT(moved, syncedFolder) << log.join(u'\n').toStdString();
    EXPECT_LT(syncedFolder, syncedRecovery);
    EXPECT_LT(syncedRecovery, syncedRoot);
    EXPECT_LT(syncedRoot, restored);
}

// Leftovers of interrupted writes -------------------------------------------------------------

const QString orphanA = QStringLiteral("Blobs/0A6E1C2B-9D8F-4E7A-B6C5-D4E3F2A1B0C9");
const QString orphanB = QStringLiteral("Blobs/F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9");

class Leftovers : public StoreTest {
protected:
    void SetUp() override
    {
        installFixture(QStringLiteral("recovery/") + storagetest::fixtureBlobPath,
                       storagetest::fixtureBlobPath);
        // What crashes between writing a clip's folder (or a manifest's temporary copy) and
        // saving the manifest leave behind.
        writeFile(orphanA + QStringLiteral("/0-0.blob"), "never referenced");
        writeFile(orphanB + QStringLiteral("/0-0.blob"), "never referenced");
        writeFile(QStringLiteral(".History.json.tmp-Ab3dE9"), "{\"clips\":[");
        writeFile(QStringLiteral(".History.backup.json.tmp-x1Y2z3"), "{");
        writeFile(QStringLiteral(".LegacyMigration-v1.complete.tmp-QwErTy"), "comp");
        // A journal's first write: its header and first line, never renamed into place.
        writeFile(QStringLiteral(".History.journal.tmp-a1B2c3"),
                  "{\"generation\":1,\"version\":1}\n");
        // Not ours to remove: other names, a lower-case UUID, a temporary name of another file.
        writeFile(QStringLiteral("Blobs/0a6e1c2b-9d8f-4e7a-b6c5-d4e3f2a1b0c9/x"), "x");
        writeFile(QStringLiteral("Blobs/notes.txt"), "x");
        writeFile(QStringLiteral(".other.json.tmp-Ab3dE9"), "x");
        writeFile(QStringLiteral(".History.json.tmp-toolong"), "x");
    }
    const QStringList keptRootEntries = {QStringLiteral(".History.json.tmp-toolong"),
                                         QStringLiteral(".other.json.tmp-Ab3dE9")};
};

TEST_F(Leftovers, UnreferencedClipFoldersAndTemporaryManifestsAreRemovedAtOpening)
{
    installFixture(QStringLiteral("recovery/good.json"), primaryName);
    const auto store = openStore();
    store->waitUntilSaved();
    EXPECT_EQ(blobFolders(), (QStringList{QStringLiteral("0a6e1c2b-9d8f-4e7a-b6c5-d4e3f2a1b0c9"),
                                          goodClipFolder.mid(6), QStringLiteral("notes.txt")}));
    EXPECT_EQ(entries({}), QStringList(keptRootEntries) << QStringLiteral("Blobs") << primaryName);
    EXPECT_FALSE(store->latestIssue());
    EXPECT_EQ(store->listClips().size(), 1);
    EXPECT_EQ(store->listClips()[0].items()[0].representations[0].loadData(), "hello");
}

TEST_F(Leftovers, HistoryThatStartsEmptyAfterDamageKeepsEveryClipFolder)
{
    installFixture(QStringLiteral("recovery/truncated.json"), primaryName);
    const auto store = openStore();
    EXPECT_TRUE(store->manifest().clips.isEmpty());
    EXPECT_TRUE(exists(goodClipFolder));
    EXPECT_TRUE(exists(orphanA));
    EXPECT_TRUE(exists(orphanB));
    EXPECT_FALSE(exists(QStringLiteral(".History.json.tmp-Ab3dE9")));
}

TEST_F(Leftovers, LeftoverThatCannotBeRemovedIsANotice)
{
    installFixture(QStringLiteral("recovery/good.json"), primaryName);
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, orphanA);
    const auto store = openStore();
    // Deleted off the store's thread, as the folders of a change are.
    store->waitUntilSaved();
    EXPECT_TRUE(exists(orphanA));
    EXPECT_FALSE(exists(orphanB));
    ASSERT_TRUE(store->latestIssue());
    EXPECT_TRUE(store->latestIssue()->startsWith(
        HistoryStoreError::cannotRemoveStoredData({}).errorDescription()));
}

// Full disk ----------------------------------------------------------------------------------

class FullDisk : public StoreTest {
protected:
    void SetUp() override
    {
        store = openStore();
        kept = recordText(*store, QStringLiteral("kept")).clip.id();
        removed = recordText(*store, QStringLiteral("removed")).clip.id();
        savedManifest = readFile(primaryName);
    }
    QString folderOf(const QUuid &id) const
    {
        return QStringLiteral("Blobs/") + json::uuidString(id);
    }

    std::unique_ptr<ClipboardHistoryStore> store;
    QUuid kept;
    QUuid removed;
    QByteArray savedManifest;
};

// A removal whose save the full disk refuses is refused whole: the clips stay listed with their
// files, and the manifest files are as they were. (Written whole, the manifest needs room for
// its new copy beside the old one; only the journal keeps room for a removal, see
// BackgroundSavingTest.)
TEST_F(FullDisk, RemovalThatCannotBeSavedKeepsTheClipsAndTheirFiles)
{
    const std::pair<const char *, std::function<void()>> removals[] = {
        {"delete", [&] { store->removeClip(removed); }},
        {"clear", [&] { store->clearClips(HistoryClearRange::everything, clock.now()); }},
        {"limit", [&] { store->applyStorageLimits({.maximumItemCount = 1}, clock.now()); }},
    };
    for (const auto &[name, removal] : removals) {
        for (const bool once : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (once ? ", once" : ", always"));
            const StoredManifest before = store->manifest();
            fileSystem.inject({FileSystemStep::writeData, ENOSPC, primaryName, 0, !once});
            try {
                removal();
                ADD_FAILURE() << "answered although not on disk";
            } catch (const HistoryStoreError &error) {
                EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
            }
            fileSystem.clearFaults();
            store->waitUntilSaved();
            EXPECT_EQ(store->manifest(), before);
            EXPECT_TRUE(exists(folderOf(removed)));
            EXPECT_TRUE(exists(folderOf(kept)));
            EXPECT_EQ(readFile(primaryName), savedManifest);
            EXPECT_FALSE(store->latestIssue()) << "no clip listed without its files";
        }
    }
    // Once the disk has room, the removal is saved, then its files go.
    EXPECT_EQ(listAfter(*store, &ClipboardHistoryStore::removeClip, removed).size(), 1);
    store->waitUntilSaved();
    EXPECT_FALSE(exists(folderOf(removed)));
    EXPECT_EQ(StoredManifest::decode(readFile(primaryName)).clips.size(), 1);
}

TEST_F(FullDisk, OtherSaveFailuresKeepTheFiles)
{
    fileSystem.failNext(FileSystemStep::writeData, EIO, primaryName);
    EXPECT_THROW(store->removeClip(removed), HistoryStoreError);
    store->waitUntilSaved();
    EXPECT_TRUE(exists(folderOf(removed)));
    EXPECT_EQ(readFile(primaryName), savedManifest);
}

} // namespace
} // namespace pellora
