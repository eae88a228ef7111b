// Damaged or hostile stored data: hand-damaged manifests (tests/fixtures/storage/damaged),
// backup items whose declared sizes lie, roots that are no local folder, and the defaults
// that must never empty a history.

#include "StorageTestSupport.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/HistoryStoreTexts.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace pellora {
namespace {

using namespace storagetest;

const QString &blobPath = fixtureBlobPath;

class DamagedManifest : public StoreTest {
protected:
    void SetUp() override { installFixture(QStringLiteral("recovery/") + blobPath, blobPath); }
    void installDamaged(const QString &name)
    {
        installFixture(QStringLiteral("damaged/") + name, primaryName);
    }
};

TEST_F(DamagedManifest, DuplicateIdentifiersKeepTheFirstClipAndSaySo)
{
    installDamaged(QStringLiteral("duplicate-ids.json"));
    const auto store = openStore();
    ASSERT_EQ(store->manifest().clips.size(), 1);
    EXPECT_EQ(store->manifest().clips[0].title, QStringLiteral("pinned twin"));
    EXPECT_EQ(store->latestIssue(), historyStoreTexts().duplicateClipsDropped.arg(1));
    // Nothing is moved aside or rewritten: the file stays as it was until the next change.
    EXPECT_TRUE(recoveryFolders().isEmpty());
    EXPECT_EQ(readFile(primaryName), fixture(QStringLiteral("damaged/duplicate-ids.json")));

    // Pruning by size can no longer drop the pinned clip along with an unpinned one of its id,
    // nor delete the files they shared.
    const QList<ClipboardItem> clips =
        listAfter(*store, &ClipboardHistoryStore::applyStorageLimits,
                  HistoryLimits{.maximumTotalBytes = 0}, clock.now());
    EXPECT_EQ(titles(clips), QStringList{QStringLiteral("pinned twin")});
    EXPECT_TRUE(exists(blobPath));
}

TEST_F(DamagedManifest, DuplicateNoticeJoinsTheRecoveryNotice)
{
    installFixture(QStringLiteral("recovery/truncated.json"), primaryName);
    installFixture(QStringLiteral("damaged/duplicate-ids.json"), copyName);
    const auto store = openStore();
    EXPECT_EQ(store->manifest().clips.size(), 1);
    EXPECT_TRUE(store->latestIssue()->startsWith(QStringLiteral("History metadata was damaged")));
    EXPECT_TRUE(store->latestIssue()->endsWith(historyStoreTexts().duplicateClipsDropped.arg(1)));
}

TEST_F(DamagedManifest, AClipWhosePathLeavesItsFolderIsSetAsideAlone)
{
    // good.json's clip plus one whose path leads elsewhere.
    const auto withSecondClipPath = [](const std::string &relativePath) {
        json::Value manifest = json::parseJson(fixture(QStringLiteral("recovery/good.json")));
        json::Value other = manifest["clips"][0];
        other["id"] = "9F2C1B7E-3A4D-4E5F-8A6B-7C8D9E0F1A2B";
        other["title"] = "outside";
        other["items"][0]["representations"][0]["relativePath"] = relativePath;
        manifest["clips"].push_back(other);
        return json::writeJson(manifest, json::storedFormWriteOptions);
    };
    const struct {
        const char *name;
        QByteArray manifest;
    } cases[] = {
        {"another clip's file", fixture(QStringLiteral("damaged/crossed-path.json"))},
        {"a NUL inside",
         withSecondClipPath(std::string("Blobs/9F2C1B7E-3A4D-4E5F-8A6B-7C8D9E0F1A2B/0-0.blob") +
                            '\0' + "/../../1B4E28BA-2FA1-11D2-883F-0016D3CCA427/0-0.blob")},
        {"out of the root", withSecondClipPath("Blobs/../../outside/secret.txt")},
        {"absolute", withSecondClipPath("/etc/passwd")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (exists(QStringLiteral("Recovery")))
            fileSystem.removeItem(path(QStringLiteral("Recovery")));
        writeFile(primaryName, testCase.manifest);

        {
            const auto store = openStore();
            const QList<ClipboardItem> clips = store->listClips();
            EXPECT_EQ(titles(clips), texts({"hello"}));
            EXPECT_EQ(clips[0].items()[0].representations[0].loadData(), "hello");
            const QStringList folders = recoveryFolders();
            ASSERT_EQ(folders.size(), 1);
            const QString kept = QStringLiteral("Recovery/") + folders[0];
            EXPECT_EQ(store->latestIssue(),
                      historyStoreTexts().unsafeClipsSetAside.arg(1).arg(path(kept)));
            EXPECT_EQ(readFile(kept + QStringLiteral("/History.json")), testCase.manifest);
            EXPECT_EQ(StoredManifest::decode(readFile(primaryName)), store->manifest());
            EXPECT_EQ(readFile(copyName), readFile(primaryName));
        }
        // Set aside once: the next start finds a sound history.
        const auto reopened = openStore();
        EXPECT_EQ(reopened->latestIssue(), std::nullopt);
        EXPECT_EQ(recoveryFolders().size(), 1);
        EXPECT_TRUE(exists(blobPath));
    }
}

TEST_F(DamagedManifest, UnpreservableSetAsideStopsOpeningAndChangesNothing)
{
    installDamaged(QStringLiteral("crossed-path.json"));
    fileSystem.failNext(FileSystemStep::createFolder, EACCES, QStringLiteral("Recovery"));
    try {
        openStore();
        ADD_FAILURE() << "opened";
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotReadManifest);
    }
    EXPECT_EQ(readFile(primaryName), fixture(QStringLiteral("damaged/crossed-path.json")));
}

TEST_F(DamagedManifest, ByteCountsOutOfRangeMakeTheManifestDamaged)
{
    for (const QString &name :
         {QStringLiteral("huge-byte-count.json"), QStringLiteral("negative-byte-count.json")}) {
        SCOPED_TRACE(name.toStdString());
        if (exists(QStringLiteral("Recovery")))
            fileSystem.removeItem(path(QStringLiteral("Recovery")));
        installDamaged(name);
        installFixture(QStringLiteral("recovery/good.json"), copyName);
        const auto store = openStore();
        ASSERT_EQ(store->manifest().clips.size(), 1);
        EXPECT_EQ(store->manifest().clips[0].totalByteCount(), 5);
        EXPECT_EQ(recoveryFolders().size(), 1);
        EXPECT_TRUE(
            store->latestIssue()->startsWith(QStringLiteral("History metadata was damaged")));
    }
}

TEST_F(StoreTest, NulCannotHideAnEscapeFromTheClipFolder)
{
    const auto store = openStore();
    // Up to "/" and down to /etc/passwd for the system, which stops at the NUL; back into the
    // clip's folder for a check that reads the whole text.
    const qsizetype depth = rootPath().count(u'/');
    StoredClip clip = storedClip(Date{});
    clip.items[0].representations[0].relativePath =
        QStringLiteral("../").repeated(depth) + QStringLiteral("etc/passwd") + QChar::Null +
        QStringLiteral("/../..") + rootPath() + QStringLiteral("/Blobs/") +
        json::uuidString(clip.id) + QStringLiteral("/0-0.blob");
    EXPECT_THROW(store->resolveClip(clip), HistoryStoreError);
}

TEST(ByteCounts, SumsSaturateInsteadOfOverflowing)
{
    constexpr std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(addByteCounts(maximum - 1, 5), maximum);
    EXPECT_EQ(addByteCounts(2, 3), 5);
    StoredClip clip = storedClip(Date{}, false, maximumStoredByteCount);
    for (int copy = 0; copy < 1100; ++copy)
        clip.items.append(clip.items[0]);
    EXPECT_EQ(clip.totalByteCount(), maximum);

    StoredManifest manifest;
    manifest.clips = {clip, storedClip(Date{}, true, maximumStoredByteCount), clip};
    manifest.clips[2].id = QUuid::createUuid();
    const QList<StoredClip> dropped =
        pruneClips(manifest, {.maximumTotalBytes = maximum - 1}, Date{});
    EXPECT_EQ(dropped.size(), 2);
    ASSERT_EQ(manifest.clips.size(), 1);
    EXPECT_TRUE(manifest.clips[0].pinned());
}

TEST(HistoryLimitsDefault, LimitsNothing)
{
    StoredManifest manifest;
    for (int index = 0; index < 5; ++index)
        manifest.clips.append(storedClip(Date::fromSecondsSinceReferenceDate(index)));
    EXPECT_TRUE(
        pruneClips(manifest, HistoryLimits{}, Date::fromSecondsSinceReferenceDate(1e9)).isEmpty());
    EXPECT_EQ(manifest.clips.size(), 5);
}

// Kept manifests and the leftover sweep ----------------------------------------------------------

class KeptManifests : public StoreTest {
protected:
    // Two clips stored; returns the manifest as it was after the first, one save behind.
    QByteArray storeTwoClips()
    {
        const auto store = openStore();
        recordText(*store, QStringLiteral("older"));
        const QByteArray oneSaveBehind = readFile(primaryName);
        recordText(*store, QStringLiteral("newest"));
        newestFolder = QStringLiteral("Blobs/") + json::uuidString(store->manifest().clips[0].id);
        return oneSaveBehind;
    }

    QString newestFolder;
};

TEST_F(KeptManifests, FoldersOfADamagedManifestSurviveEveryLaterStart)
{
    const struct {
        const char *name;
        std::function<QByteArray(QByteArray)> damage;
    } damages[] = {
        {"cut short", [](QByteArray bytes) { return bytes.left(bytes.size() / 2); }},
        {"of another version",
         [](QByteArray bytes) { return bytes.replace("\"version\":1}", "\"version\":2}"); }},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.name);
        if (exists({}))
            fileSystem.removeItem(rootPath());
        const QByteArray oneSaveBehind = storeTwoClips();
        writeFile(primaryName, damage.damage(readFile(primaryName)));
        writeFile(copyName, oneSaveBehind);
        // A crash leftover that no manifest names goes, when every kept manifest can tell.
        const QString unnamed = QStringLiteral("Blobs/") + json::uuidString(QUuid::createUuid());
        writeFile(unnamed + QStringLiteral("/0-0.blob"), "left over");

        for (int start = 0; start < 2; ++start) {
            const auto store = openStore();
            store->waitUntilSaved();
            EXPECT_EQ(titles(store->listClips()), texts({"older"}));
            EXPECT_TRUE(exists(newestFolder + QStringLiteral("/0-0.blob"))) << start;
        }
        EXPECT_EQ(recoveryFolders().size(), 1);
        // Cut short, the damaged manifest might name any folder: it is kept too.
        EXPECT_EQ(exists(unnamed), damage.name == std::string("cut short"));
    }
}

TEST_F(KeptManifests, ARecoveryCopyAheadOfTheManifestKeepsItsFolders)
{
    const QByteArray oneSaveBehind = storeTwoClips();
    const QByteArray current = readFile(primaryName);
    writeFile(primaryName, oneSaveBehind);
    writeFile(copyName, current);
    const auto store = openStore();
    EXPECT_TRUE(exists(newestFolder));
}

// The history's folders ------------------------------------------------------------------------

TEST_F(StoreTest, LinksForTheHistorysFoldersAreRefusedAndNothingIsDoneThroughThem)
{
    for (const QString &linked : {QStringLiteral("Blobs"), QStringLiteral("Recovery")}) {
        SCOPED_TRACE(linked.toStdString());
        if (exists({}))
            fileSystem.removeItem(rootPath());
        const QString outside = fileSystem.path(QStringLiteral("outside"));
        if (!fileSystem.exists(outside))
            fileSystem.createFolder(outside);
        fileSystem.writeFileAtomically(outside + QStringLiteral("/keep.txt"), "mine");
        fileSystem.createFolder(path(QStringLiteral("Blobs")));
        if (linked == QStringLiteral("Blobs"))
            fileSystem.removeItem(path(linked));
        ASSERT_EQ(
            ::symlink(outside.toLocal8Bit().constData(), path(linked).toLocal8Bit().constData()),
            0);
        writeFile(primaryName, "{"); // damaged: would be moved into "Recovery"
        writeFile(QStringLiteral("Blobs/.staging-A-B/0-0.blob"), "x");

        try {
            openStore();
            ADD_FAILURE() << "opened";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error, HistoryStoreError::cannotCreateStorage(
                                 historyStoreTexts().symbolicLinkInHistory.arg(path(linked))));
        }
        EXPECT_EQ(fileSystem.listFolder(outside).filter(QStringLiteral("keep.txt")).size(), 1);
        EXPECT_EQ(readFile(primaryName), "{");
        EXPECT_TRUE(fileSystem.isSymbolicLink(path(linked)));
        fileSystem.removeItem(path(linked));
        fileSystem.removeItem(outside);
    }
}

TEST_F(StoreTest, AHistoryFolderOfAnotherUserIsRefusedAndLeftAsItIs)
{
    openStore();
    const QByteArray manifest = readFile(primaryName);
    for (const QString &folder : {rootPath(), path(QStringLiteral("Blobs"))}) {
        SCOPED_TRACE(folder.toStdString());
        // Handed to another user (nobody), as only root can.
        if (::geteuid() != 0 || ::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "only root can hand a folder to another user";
        try {
            openStore();
            ADD_FAILURE() << "opened";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error, HistoryStoreError::cannotCreateStorage(
                                 historyStoreTexts().folderOfAnotherUser.arg(
                                     folder, QStringLiteral("nobody (user ID 65534)"))));
        }
        EXPECT_EQ(fileSystem.owner(folder), 65534u);
        EXPECT_EQ(readFile(primaryName), manifest);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    }
}

TEST_F(StoreTest, LooseFolderModesAreMadePrivateAndTheUserIsTold)
{
    const QString parent = fileSystem.path(QStringLiteral("data/Pellora"));
    const QString root = parent + QStringLiteral("/History");
    {
        ClipboardHistoryStore created(QUrl::fromLocalFile(root), fileSystem, clock);
        EXPECT_EQ(created.latestIssue(), std::nullopt);
    }
    fileSystem.setPermissions(parent, 0755);
    fileSystem.setPermissions(root, 0750);
    fileSystem.setPermissions(root + QStringLiteral("/Blobs"), 0777);
    // Folders above Pellora's own are the user's to share.
    fileSystem.setPermissions(fileSystem.path(QStringLiteral("data")), 0755);

    ClipboardHistoryStore store(QUrl::fromLocalFile(root), fileSystem, clock);
    EXPECT_EQ(
        store.latestIssue(),
        historyStoreTexts().foldersMadePrivate.arg(
            QStringList{parent, root, root + QStringLiteral("/Blobs")}.join(QStringLiteral(", "))));
    for (const QString &folder : {parent, root, root + QStringLiteral("/Blobs")})
        EXPECT_EQ(fileSystem.permissions(folder), 0700u) << folder.toStdString();
    EXPECT_EQ(fileSystem.permissions(fileSystem.path(QStringLiteral("data"))), 0755u);
    ClipboardHistoryStore again(QUrl::fromLocalFile(root), fileSystem, clock);
    EXPECT_EQ(again.latestIssue(), std::nullopt);
}

TEST_F(StoreTest, AManifestLargerThanAnyHistoryIsSetAsideUnread)
{
    const auto store = openStore();
    recordText(*store, QStringLiteral("kept"));
    const QByteArray good = readFile(primaryName);
    // Larger than any manifest the store writes, in a file that takes no disk space.
    ASSERT_TRUE(QFile::resize(path(primaryName), ClipboardHistoryStore::maximumManifestBytes + 1));
    const auto reopened = openStore();
    EXPECT_EQ(titles(reopened->listClips()), texts({"kept"}));
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::readData, primaryName), 0);
    ASSERT_EQ(recoveryFolders().size(), 1);
    EXPECT_EQ(reopened->latestIssue(), historyStoreTexts().recoveredFromBackup.arg(path(
                                           QStringLiteral("Recovery/") + recoveryFolders()[0])));
    EXPECT_EQ(readFile(primaryName), good);
}

// Roots ----------------------------------------------------------------------------------------

TEST_F(StoreTest, RootThatIsNoAbsoluteLocalFolderIsRefused)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(fileSystem.root());
    for (const QUrl &root :
         {QUrl(QStringLiteral("History")), QUrl::fromLocalFile(QStringLiteral("relative/History")),
          QUrl(QStringLiteral("https://example.com/History")), QUrl()}) {
        SCOPED_TRACE(root.toString().toStdString());
        try {
            ClipboardHistoryStore store(root, fileSystem, clock);
            ADD_FAILURE() << "opened";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotCreateStorage);
            EXPECT_TRUE(
                error.errorDescription().startsWith(historyStoreTexts().cannotCreateStorage));
        }
    }
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(fileSystem.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

// Import ---------------------------------------------------------------------------------------

TEST_F(StoreTest, ImportRefusesItemsWhoseDeclaredSizeOrHashLies)
{
    const auto store = openStore();
    recordText(*store, QStringLiteral("existing"));
    const QByteArray savedManifest = readFile(primaryName);
    const ClipboardRepresentation honest(PasteboardType::string, QByteArray("abc"));
    const struct {
        const char *name;
        std::int64_t byteCount;
        ContentHash contentHash;
    } lies[] = {
        {"size too large", 5, honest.contentHash},
        {"negative size", -3, honest.contentHash},
        {"other hash", 3, QString(64, u'0')},
    };
    for (const auto &lie : lies) {
        SCOPED_TRACE(lie.name);
        const ClipboardRepresentation representation(PasteboardType::string, lie.byteCount,
                                                     lie.contentHash, QByteArray("abc"),
                                                     std::nullopt);
        const ClipboardItem item({.id = QUuid::createUuid(),
                                  .createdAt = clock.now(),
                                  .title = QStringLiteral("abc"),
                                  .searchIndex = QStringLiteral("abc"),
                                  .items = {ClipboardPayloadItem({representation})}});
        try {
            // Taken from the last: the honest item is written before the lie is met.
            store->importClips({item, textItem(QStringLiteral("fine"), clock.now())}, largeLimit,
                               largeLimit);
            ADD_FAILURE() << "imported";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteRepresentation);
        }
        EXPECT_EQ(blobFolders().size(), 1);
        EXPECT_EQ(readFile(primaryName), savedManifest);
        EXPECT_EQ(store->manifest().clips.size(), 1);
    }
}

} // namespace
} // namespace pellora
