#include "StorageTestSupport.h"

#include "model/ClipboardCaptureError.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/image/ImageFixtures.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/HistoryStoreTexts.h"

#include <QDirIterator>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pellora {
namespace {

using namespace storagetest;

class HistoryStore : public StoreTest {
protected:
    std::unique_ptr<ClipboardHistoryStore> store = openStore();

    QByteArray manifestBytes() const { return readFile(QStringLiteral("History.json")); }
};

TEST_F(HistoryStore, RecordStoresNewClipsInFrontWithTheirFiles)
{
    const auto first = recordText(*store, QStringLiteral("first"));
    const auto second = recordText(*store, QStringLiteral("second"));
    EXPECT_FALSE(second.wasDuplicate);
    EXPECT_EQ(titles(store->listClips()), texts({"second", "first"}));
    EXPECT_EQ(blobFolders().size(), 2);
    EXPECT_EQ(second.clip.items()[0].representations[0].loadData(), "second");
    EXPECT_EQ(second.clip.items()[0].representations[0].backingFileURL(),
              QUrl::fromLocalFile(path(
                  QStringLiteral("Blobs/%1/0-0.blob").arg(json::uuidString(second.clip.id())))));
    EXPECT_EQ(StoredManifest::decode(manifestBytes()), store->manifest());
    EXPECT_EQ(readFile(QStringLiteral("History.backup.json")), manifestBytes());

    // What was recorded is there after reopening.
    const auto reopened = openStore();
    EXPECT_EQ(reopened->listClips(), store->listClips());
    EXPECT_FALSE(reopened->latestIssue());
}

TEST_F(HistoryStore, SameContentRefreshesTheStoredClipAndMovesItToTheFront)
{
    const auto original = recordText(*store, QStringLiteral("same"));
    recordText(*store, QStringLiteral("other"));
    clock.advance(60);
    ClipboardItem again = textItem(QStringLiteral("same"), clock.now());
    again = again.updatingLastCopied(clock.now(), QStringLiteral("Terminal"),
                                     QStringLiteral("org.terminal"), std::nullopt);
    const QStringList foldersBefore = blobFolders();

    const auto outcome = store->record(again, unlimited(), largeLimit, largeLimit);

    EXPECT_TRUE(outcome.wasDuplicate);
    EXPECT_EQ(outcome.clip.id(), original.clip.id());
    EXPECT_EQ(outcome.clip.createdAt(), original.clip.createdAt());
    EXPECT_EQ(outcome.clip.lastCopiedAt(), clock.now());
    EXPECT_EQ(outcome.clip.sourceApplicationName(), QStringLiteral("Terminal"));
    EXPECT_EQ(titles(store->listClips()), texts({"same", "other"}));
    EXPECT_EQ(blobFolders(), foldersBefore);
}

// What was added to a clip after it was stored (a title, a note, the text and QR payloads read
// in it) stays in its search text through every later change. A copy of the same content knows
// none of it: the refreshed clip's search text is made from the clip itself, with the copy's
// source.
TEST_F(HistoryStore, WhatWasAddedToAClipStaysInItsSearchTextThroughEveryLaterChange)
{
    const QUuid id = recordText(*store, QStringLiteral("same")).clip.id();
    store->updateDetails(id, QStringLiteral("Renamed"), QStringLiteral("a note"), std::nullopt);
    store->updateImageAnalysis(id, QStringLiteral("Meeting room 4B"),
                               {QStringLiteral("https://example.com/agenda")});
    SnippetDefinition snippet;
    snippet.templateText = QStringLiteral("same");
    const auto copyAgain = [&] {
        clock.advance(60);
        store->record(textItem(QStringLiteral("same"), clock.now())
                          .updatingLastCopied(clock.now(), QStringLiteral("Terminal"),
                                              QStringLiteral("org.terminal"), {}),
                      unlimited(), largeLimit, largeLimit);
    };
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"copied again", copyAgain},
        {"pinned", [&] { store->setPinned(id, true); }},
        {"used", [&] { store->markUsed(id, clock.now()); }},
        {"made a snippet", [&] { store->updateSnippet(id, snippet); }},
        {"imported again",
         [&] { store->importClips({textItem(QStringLiteral("same"), clock.now())}, 1, 1); }},
        {"copied again as a snippet", copyAgain},
    };
    for (const auto &[change, make] : changes) {
        SCOPED_TRACE(change);
        make();
        const ClipboardItem clip = openStore()->listClips().first();
        ASSERT_EQ(clip.id(), id);
        for (const char *words :
             {"renamed", "a note", "meeting room 4b", "example.com/agenda", "same"})
            EXPECT_TRUE(clip.searchIndex().toString().contains(QLatin1String(words))) << words;
    }

    // A refresh makes the clip's search text by the item's own rule.
    const ClipboardItem refreshed = store->listClips().first();
    ClipboardItem::Fields fields = refreshed.fields();
    fields.searchIndex.reset();
    EXPECT_EQ(refreshed.searchIndex().toString(), ClipboardItem(fields).searchIndex().toString());
    EXPECT_TRUE(
        refreshed.searchIndex().toString().contains(QLatin1String("terminal org.terminal")));
}

TEST_F(HistoryStore, ADuplicateIsRefreshedEvenWhenItWouldFailTheSizeLimits)
{
    recordText(*store, QStringLiteral("a large text"));
    const auto outcome =
        store->record(textItem(QStringLiteral("a large text"), clock.now()), unlimited(), 1, 1);
    EXPECT_TRUE(outcome.wasDuplicate);
}

TEST_F(HistoryStore, AKnownIdentifierWithOtherContentReturnsTheStoredClipUnchanged)
{
    const auto stored = recordText(*store, QStringLiteral("stored"));
    const QByteArray before = manifestBytes();
    clock.advance(10);
    const auto outcome =
        store->record(textItem(QStringLiteral("different"), clock.now(), stored.clip.id()),
                      unlimited(), largeLimit, largeLimit);
    EXPECT_FALSE(outcome.wasDuplicate);
    EXPECT_EQ(outcome.clip, stored.clip);
    EXPECT_EQ(manifestBytes(), before);
    EXPECT_EQ(blobFolders().size(), 1);
}

TEST_F(HistoryStore, ItemsOverTheSizeLimitsLeaveNoTrace)
{
    const int writesBefore = writes();
    EXPECT_THROW(
        store->record(textItem(QStringLiteral("12345"), clock.now()), unlimited(), 4, largeLimit),
        ClipboardCaptureError);
    EXPECT_THROW(
        store->record(textItem(QStringLiteral("12345"), clock.now()), unlimited(), largeLimit, 4),
        ClipboardCaptureError);
    EXPECT_EQ(writes(), writesBefore);
    EXPECT_TRUE(blobFolders().isEmpty());
}

// A list of many small files takes a few blocks, not a block a file: its names share one file
// (beside the file of its long search text), and the item limit and the storage limit count
// what the clip takes, so the history folder stays within the storage limit.
TEST_F(HistoryStore, TheLimitsCountWhatClipsTakeOnDisk)
{
    // 10,000 URIs of some 20 bytes: 200 KB of content in one file, a few blocks of it, kept
    // under an item limit of 256 KB.
    const ClipboardItem list = fileListItem(10'000, clock.now(), QStringLiteral("list"));
    ASSERT_LE(store->sizeOnDisk(list), 256 * 1024);
    store->record(list, unlimited(), 256 * 1024, largeLimit);
    ASSERT_EQ(blobFolders().size(), 1);
    const QString folder = path(QStringLiteral("Blobs/") + blobFolders().first());
    const QString searchTextFile =
        store->manifest().clips.first().searchIndexFile->relativePath.toString().section(u'/', 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("0-0.blob"), searchTextFile}));
    struct stat status;
    ASSERT_EQ(::lstat(QFile::encodeName(folder + QStringLiteral("/0-0.blob")).constData(), &status),
              0);
    EXPECT_LE(std::int64_t(status.st_blocks) * 512, store->sizeOnDisk(list));
    EXPECT_THROW(store->record(fileListItem(10'000, clock.now(), QStringLiteral("more")),
                               unlimited(), store->sizeOnDisk(list) - 1, largeLimit),
                 ClipboardCaptureError);
    store->removeClip(list.id());
    store->waitUntilSaved();

    // The history's limit counts the clips' records in the metadata too, and holds the folder
    // beside the room the journal keeps for removals.
    const std::int64_t perList =
        SizeOnDisk(store->blockSize()).ofItem(fileListItem(200, clock.now()));
    const std::int64_t limit = 3 * perList + perList / 2;
    for (const char *name : {"a", "b", "c", "d"}) {
        clock.advance(1);
        store->record(fileListItem(200, clock.now(), QString::fromLatin1(name)),
                      {.maximumTotalBytes = limit}, largeLimit, largeLimit);
    }
    EXPECT_EQ(store->manifest().clips.size(), 3);
    store->waitUntilSaved();
    std::int64_t usage = 0;
    QDirIterator files(rootPath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        struct stat status;
        ASSERT_EQ(::lstat(QFile::encodeName(files.next()).constData(), &status), 0);
        usage += std::int64_t(status.st_blocks) * 512;
    }
    EXPECT_LE(usage, limit + HistoryFileWriter::journalReserveBytes);
}

TEST_F(HistoryStore, PruningAppliesTheLimitsAndDeletesDroppedFoldersAfterTheSave)
{
    recordText(*store, QStringLiteral("old"));
    recordText(*store, QStringLiteral("middle"));
    clock.advance(1);
    store->record(textItem(QStringLiteral("new"), clock.now()), {.maximumItemCount = 2}, largeLimit,
                  largeLimit);
    EXPECT_EQ(titles(store->listClips()), texts({"new", "middle"}));
    store->waitUntilSaved();
    EXPECT_EQ(blobFolders().size(), 2);
}

TEST_F(HistoryStore, ByteLimitSmallerThanTheNewClipRefusesItAndKeepsEverything)
{
    recordText(*store, QStringLiteral("older one"));
    recordText(*store, QStringLiteral("older two"));
    const QByteArray before = manifestBytes();
    const QByteArray copyBefore = readFile(QStringLiteral("History.backup.json"));
    try {
        store->record(textItem(QStringLiteral("a new text"), clock.now()),
                      {.maximumItemCount = 10, .maximumTotalBytes = 5}, largeLimit, largeLimit);
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error, HistoryStoreError::storageLimitReached(5));
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("This item was not stored because the history storage limit of "
                                 "5 bytes has been reached. Pinned items are never removed "
                                 "automatically."));
    }
    EXPECT_EQ(titles(store->listClips()), texts({"older two", "older one"}));
    EXPECT_EQ(blobFolders().size(), 2);
    EXPECT_EQ(manifestBytes(), before);
    EXPECT_EQ(readFile(QStringLiteral("History.backup.json")), copyBefore);
}

TEST_F(HistoryStore, ACountLimitOfZeroIsNotReportedAsAByteLimit)
{
    recordText(*store, QStringLiteral("kept"));
    const QByteArray before = manifestBytes();
    for (const HistoryLimits &limits :
         {HistoryLimits{.maximumItemCount = 0},
          HistoryLimits{.maximumItemCount = 0, .maximumTotalBytes = 1'000'000}}) {
        try {
            store->record(textItem(QStringLiteral("dropped"), clock.now()), limits, largeLimit,
                          largeLimit);
            ADD_FAILURE();
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error, HistoryStoreError::historyLimitReached());
            EXPECT_FALSE(error.errorDescription().contains(QStringLiteral("bytes")));
        }
        // The same holds for a refreshed duplicate.
        EXPECT_THROW(store->record(textItem(QStringLiteral("kept"), clock.now()), limits,
                                   largeLimit, largeLimit),
                     HistoryStoreError);
    }
    EXPECT_EQ(manifestBytes(), before);
    EXPECT_EQ(blobFolders().size(), 1);
}

TEST_F(HistoryStore, PinnedClipsAreNeverDroppedByRecord)
{
    const auto pinned = recordText(*store, QStringLiteral("pinned"));
    store->setPinned(pinned.clip.id(), true);
    clock.advance(1);
    EXPECT_THROW(store->record(textItem(QStringLiteral("new"), clock.now()),
                               {.maximumItemCount = 0}, largeLimit, largeLimit),
                 HistoryStoreError);
    EXPECT_EQ(titles(store->listClips()), texts({"pinned"}));
}

TEST_F(HistoryStore, AFailedSaveOfANewClipRemovesItsFolder)
{
    recordText(*store, QStringLiteral("before"));
    const QByteArray before = manifestBytes();
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, QStringLiteral("History.json"));
    try {
        recordText(*store, QStringLiteral("lost"));
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
        EXPECT_FALSE(error.text().contains(QStringLiteral("uncommitted")));
    }
    EXPECT_EQ(blobFolders().size(), 1);
    EXPECT_EQ(titles(store->listClips()), texts({"before"}));
    EXPECT_EQ(manifestBytes(), before);
}

TEST_F(HistoryStore, AFailedSaveAndAFailedRemovalGiveTheCombinedText)
{
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, QStringLiteral("History.json"));
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, QStringLiteral("Blobs/"));
    try {
        recordText(*store, QStringLiteral("lost"));
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
        EXPECT_TRUE(error.text().contains(
            QStringLiteral(" The uncommitted payload also could not be removed: ")));
    }
    EXPECT_TRUE(store->listClips().isEmpty());
}

TEST_F(HistoryStore, AFailedSaveOfARefreshChangesNothing)
{
    recordText(*store, QStringLiteral("a"));
    recordText(*store, QStringLiteral("b"));
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, QStringLiteral("History.json"));
    EXPECT_THROW(recordText(*store, QStringLiteral("a")), HistoryStoreError);
    EXPECT_EQ(titles(store->listClips()), texts({"b", "a"}));
}

TEST_F(HistoryStore, MutatorsChangeTheClipInPlaceAndSave)
{
    const auto first = recordText(*store, QStringLiteral("first"));
    recordText(*store, QStringLiteral("second"));
    const QUuid id = first.clip.id();

    QList<ClipboardItem> items = listAfter(*store, &ClipboardHistoryStore::setPinned, id, true);
    EXPECT_TRUE(items[1].isPinned());

    const Date used = clock.now().adding(5);
    items = listAfter(*store, &ClipboardHistoryStore::markUsed, id, used);
    EXPECT_EQ(items[1].lastUsedAt(), used);
    EXPECT_TRUE(items[1].isPinned());

    items = listAfter(*store, &ClipboardHistoryStore::updateDetails, id, QStringLiteral("Renamed"),
                      QStringLiteral("note"), QStringLiteral("edited text"));
    EXPECT_EQ(items[1].title(), QStringLiteral("Renamed"));
    EXPECT_EQ(items[1].editedText(), QStringLiteral("edited text"));
    EXPECT_EQ(items[1].lastUsedAt(), used);
    EXPECT_TRUE(items[1].searchIndex().toString().contains(QStringLiteral("renamed")));

    items = listAfter(*store, &ClipboardHistoryStore::updateImageAnalysis, id,
                      QStringLiteral("seen"), QStringList{QStringLiteral("qr")});
    EXPECT_TRUE(items[1].imageAnalysisCompleted());
    EXPECT_EQ(items[1].recognizedQRPayloads(), QStringList{QStringLiteral("qr")});

    SnippetDefinition snippet;
    snippet.keyword = QStringLiteral(";sig");
    snippet.templateText = QStringLiteral("Regards");
    items = listAfter(*store, &ClipboardHistoryStore::updateSnippet, id, snippet);
    EXPECT_EQ(items[1].snippet(), snippet);

    EXPECT_EQ(titles(items), texts({"second", "Renamed"}));
    EXPECT_EQ(openStore()->listClips(), items);
}

TEST_F(HistoryStore, EditedTextDecidesWhichLaterCopiesAreDuplicates)
{
    const auto stored = recordText(*store, QStringLiteral("original"));
    store->updateDetails(stored.clip.id(), QStringLiteral("t"), std::nullopt,
                         QStringLiteral("rewritten"));
    EXPECT_FALSE(recordText(*store, QStringLiteral("original")).wasDuplicate);
    EXPECT_TRUE(store
                    ->record(textItem(QStringLiteral("x"), clock.now())
                                 .updatingDetails(QStringLiteral("x"), std::nullopt,
                                                  QStringLiteral("rewritten")),
                             unlimited(), largeLimit, largeLimit)
                    .wasDuplicate);
}

// Earlier versions fingerprinted pictures by a compressed PNG form. Such a stored clip is still
// the duplicate of a copy of the very same bytes, and takes the current fingerprint on the way;
// a rewrite of its details keeps the fingerprint it has.
TEST_F(HistoryStore, PicturesStoredWithAnEarlierFingerprintAreStillDuplicates)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 200));
    const QByteArray png = imagefixtures::encoded(picture, "PNG");
    const auto imageItem = [&](const QByteArray &bytes) {
        return itemWithRepresentations({{PasteboardType::png, bytes}}, clock.now());
    };
    const auto stored = store->record(imageItem(png), unlimited(), largeLimit, largeLimit);
    const QString current = store->manifest().clips.first().contentFingerprint.toString();
    const QString earlier = QStringLiteral("0[image:999:") + QString(64, u'a') + u']';
    StoredManifest manifest = store->manifest();
    manifest.clips.first().contentFingerprint = earlier;
    writeFile(primaryName, manifest.encoded());
    writeFile(copyName, manifest.encoded());
    store = openStore();

    store->updateDetails(stored.clip.id(), QStringLiteral("Renamed"), QStringLiteral("n"),
                         std::nullopt);
    EXPECT_EQ(store->manifest().clips.first().contentFingerprint, earlier);

    recordText(*store, QStringLiteral("between"));
    QImage other = picture;
    other.setPixel(0, 0, qRgb(0, 0, 0));
    const QByteArray otherPng = imagefixtures::encoded(other, "PNG");
    EXPECT_FALSE(
        store->record(imageItem(otherPng), unlimited(), largeLimit, largeLimit).wasDuplicate);
    const auto again = store->record(imageItem(png), unlimited(), largeLimit, largeLimit);
    EXPECT_TRUE(again.wasDuplicate);
    EXPECT_EQ(again.clip.id(), stored.clip.id());
    EXPECT_EQ(store->manifest().clips.first().contentFingerprint, current);
}

TEST_F(HistoryStore, SetPinnedToTheSameValueStillSaves)
{
    const auto stored = recordText(*store, QStringLiteral("a"));
    const int before = writes();
    store->setPinned(stored.clip.id(), false);
    EXPECT_EQ(writes(), before + 2);
}

TEST_F(HistoryStore, AnUnknownIdentifierChangesAndWritesNothing)
{
    recordText(*store, QStringLiteral("a"));
    const QList<ClipboardItem> current = store->listClips();
    const int before = writes();
    const QUuid unknown = QUuid::createUuid();
    EXPECT_TRUE(store->removeClip(unknown).isEmpty());
    EXPECT_TRUE(store->setPinned(unknown, true).isEmpty());
    EXPECT_TRUE(store->markUsed(unknown, clock.now()).isEmpty());
    EXPECT_TRUE(
        store->updateDetails(unknown, QStringLiteral("x"), std::nullopt, std::nullopt).isEmpty());
    EXPECT_TRUE(store->updateImageAnalysis(unknown, std::nullopt, {}).isEmpty());
    EXPECT_TRUE(store->updateSnippet(unknown, std::nullopt).isEmpty());
    EXPECT_TRUE(store->updateTitleAndSnippet(unknown, QStringLiteral("x"), std::nullopt).isEmpty());
    EXPECT_EQ(store->listClips(), current);
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::removeItem), 0);
}

TEST_F(HistoryStore, RemoveClipSavesBeforeDeletingTheFolder)
{
    const auto first = recordText(*store, QStringLiteral("first"));
    recordText(*store, QStringLiteral("second"));
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, json::uuidString(first.clip.id()));
    const QList<ClipboardItem> items =
        listAfter(*store, &ClipboardHistoryStore::removeClip, first.clip.id());
    EXPECT_EQ(titles(items), texts({"second"}));
    // Deleted off the store's thread once the removal is on disk; its failure told after.
    store->waitUntilSaved();
    ASSERT_TRUE(store->latestIssue());
    EXPECT_TRUE(store->latestIssue()->startsWith(QStringLiteral(
        "Clipboard history was updated, but old stored content could not be removed: ")));
    EXPECT_EQ(blobFolders().size(), 2);

    store->removeClip(items[0].id());
    EXPECT_TRUE(store->listClips().isEmpty());
    store->waitUntilSaved();
    EXPECT_EQ(blobFolders().size(), 1);
    // The folder nothing references any more goes when the history is opened next.
    const auto reopened = openStore();
    EXPECT_TRUE(reopened->listClips().isEmpty());
    reopened->waitUntilSaved();
    EXPECT_TRUE(blobFolders().isEmpty());
}

TEST_F(HistoryStore, AFailedSaveLeavesEveryMutatorWithoutEffect)
{
    const auto stored = recordText(*store, QStringLiteral("a"));
    const QUuid id = stored.clip.id();
    const QList<ClipboardItem> before = store->listClips();
    fileSystem.failAlways(FileSystemStep::writeData, EIO, QStringLiteral("History.json"));
    EXPECT_THROW(store->removeClip(id), HistoryStoreError);
    EXPECT_THROW(store->setPinned(id, true), HistoryStoreError);
    EXPECT_THROW(store->updateDetails(id, QStringLiteral("x"), std::nullopt, std::nullopt),
                 HistoryStoreError);
    EXPECT_THROW(store->applyStorageLimits({.maximumItemCount = 0}, clock.now()),
                 HistoryStoreError);
    EXPECT_EQ(store->listClips(), before);
    EXPECT_EQ(blobFolders().size(), 1);
}

TEST_F(HistoryStore, ApplyStorageLimitsWritesOnlyWhenSomethingIsDropped)
{
    recordText(*store, QStringLiteral("old"));
    clock.advance(100);
    recordText(*store, QStringLiteral("new"));
    const int before = writes();
    store->applyStorageLimits(unlimited(), clock.now());
    EXPECT_EQ(writes(), before);

    const QList<ClipboardItem> items =
        listAfter(*store, &ClipboardHistoryStore::applyStorageLimits,
                  HistoryLimits{.maximumItemCount = 10, .maximumAge = 50.0}, clock.now());
    EXPECT_EQ(titles(items), texts({"new"}));
    store->waitUntilSaved();
    EXPECT_EQ(blobFolders().size(), 1);
    EXPECT_EQ(writes(), before + 2);
}

TEST_F(HistoryStore, ListClipsWithACount)
{
    recordText(*store, QStringLiteral("a"));
    recordText(*store, QStringLiteral("b"));
    EXPECT_EQ(titles(store->listClips(1)), texts({"b"}));
    EXPECT_TRUE(store->listClips(0).isEmpty());
    EXPECT_TRUE(store->listClips(-1).isEmpty());
    EXPECT_EQ(store->listClips(5).size(), 2);
}

TEST_F(HistoryStore, TakingTheNoticeClearsIt)
{
    fileSystem.failNext(FileSystemStep::writeData, EIO, QStringLiteral("History.backup.json"));
    recordText(*store, QStringLiteral("a"));
    EXPECT_TRUE(store->takeLatestIssue());
    EXPECT_FALSE(store->latestIssue());
}

TEST(DefaultRoot, FollowsTheDataHomeOfTheDesktop)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/ada"));
    EXPECT_EQ(ClipboardHistoryStore::defaultRootURL(environment),
              QUrl::fromLocalFile(QStringLiteral("/home/ada/.local/share/Pellora/History")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative/data"));
    EXPECT_EQ(ClipboardHistoryStore::defaultRootURL(environment),
              QUrl::fromLocalFile(QStringLiteral("/home/ada/.local/share/Pellora/History")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data/"));
    EXPECT_EQ(ClipboardHistoryStore::defaultRootURL(environment),
              QUrl::fromLocalFile(QStringLiteral("/data/Pellora/History")));

    try {
        ClipboardHistoryStore::defaultRootURL(QProcessEnvironment());
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("Clipboard history storage could not be created: "
                                 "~/.local/share is unavailable."));
    }
}

TEST(StoreErrorTexts, EachCaseHasItsExactText)
{
    using E = HistoryStoreError;
    EXPECT_EQ(E::unsupportedManifestVersion(2).errorDescription(),
              QStringLiteral("Clipboard history uses unsupported storage version 2."));
    const QString payload = QStringLiteral("why %2");
    const std::pair<E, QString> cases[] = {
        {E::cannotCreateStorage(payload), "Clipboard history storage could not be created: "},
        {E::cannotReadManifest(payload), "Clipboard history metadata could not be read: "},
        {E::cannotWriteManifest(payload), "Clipboard history metadata could not be saved: "},
        {E::cannotWriteRepresentation(payload), "Clipboard content could not be saved: "},
        {E::cannotRemoveStoredData(payload),
         "Clipboard history was updated, but old stored content could not be removed: "},
        {E::migrationFailed(payload), "Existing clipboard history could not be migrated: "},
        {E::invalidStoredPath(payload), "Clipboard history contains an unsafe stored path: "},
    };
    for (const auto &[error, prefix] : cases)
        EXPECT_EQ(error.errorDescription(), prefix + payload);
    EXPECT_EQ(E::storageLimitReached(1'500'000).errorDescription(),
              QStringLiteral("This item was not stored because the history storage limit of "
                             "1.5 MB has been reached. Pinned items are never removed "
                             "automatically."));
    EXPECT_NE(E::migrationFailed(payload), E::invalidStoredPath(payload));
    EXPECT_EQ(E::storageLimitReached(3), E::storageLimitReached(3));
}

TEST(StoreErrorTexts, FileSizesUseDecimalUnits)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0 bytes"},   {1, "1 byte"},     {999, "999 bytes"},    {1000, "1 kB"},
        {1500, "1.5 kB"}, {999'999, "1 MB"}, {20'000'000, "20 MB"}, {5'250'000'000, "5.3 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formattedFileSize(bytes), QString::fromUtf8(text)) << bytes;
}

} // namespace
} // namespace pellora
