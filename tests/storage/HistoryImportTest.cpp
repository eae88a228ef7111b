#include "StorageTestSupport.h"

#include "model/ClipboardCaptureError.h"
#include "platform/crypto/Crypto.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/FileSystem.h"
#include "storage/LegacyHistory.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace storagetest;

using ImportResult = ClipboardHistoryStore::ImportResult;

class ImportClips : public StoreTest {
protected:
    std::unique_ptr<ClipboardHistoryStore> store = openStore();
};

TEST_F(ImportClips, NewItemsGoInFrontInTheBackupsOrder)
{
    recordText(*store, QStringLiteral("existing"));
    const ImportResult result = store->importClips({textItem(QStringLiteral("one"), clock.now()),
                                                    textItem(QStringLiteral("two"), clock.now())},
                                                   largeLimit, largeLimit);
    EXPECT_EQ(result, (ImportResult{2, 0, 0}));
    EXPECT_EQ(titles(store->listClips()), texts({"one", "two", "existing"}));
    EXPECT_EQ(blobFolders().size(), 3);
    EXPECT_EQ(titles(openStore()->listClips()), texts({"one", "two", "existing"}));
}

TEST_F(ImportClips, SameContentMergesInPlaceWithoutAFolder)
{
    recordText(*store, QStringLiteral("shared"));
    recordText(*store, QStringLiteral("newer"));
    ClipboardItem incoming = textItem(QStringLiteral("shared"), clock.now().adding(-1e6));
    incoming = incoming.updatingDetails(QStringLiteral("shared"), QStringLiteral("imported note"),
                                        std::nullopt);
    const ImportResult result = store->importClips({incoming}, largeLimit, largeLimit);
    EXPECT_EQ(result, (ImportResult{0, 1, 0}));
    const QList<ClipboardItem> items = store->listClips();
    EXPECT_EQ(titles(items), texts({"newer", "shared"}));
    EXPECT_EQ(items[1].note(), QStringLiteral("imported note"));
    EXPECT_EQ(items[1].createdAt(), incoming.createdAt());
    EXPECT_EQ(blobFolders().size(), 2);
}

TEST_F(ImportClips, EqualItemsInOneBackupBecomeOneClip)
{
    const ImportResult result = store->importClips({textItem(QStringLiteral("twice"), clock.now()),
                                                    textItem(QStringLiteral("twice"), clock.now())},
                                                   largeLimit, largeLimit);
    EXPECT_EQ(result, (ImportResult{1, 1, 0}));
    EXPECT_EQ(store->listClips().size(), 1);
}

TEST_F(ImportClips, TakenIdentifiersAreReplacedByFreshOnes)
{
    const QUuid taken = recordText(*store, QStringLiteral("stored")).clip.id();
    const QUuid leftover = QUuid::createUuid();
    writeFile(QStringLiteral("Blobs/%1/0-0.blob").arg(json::uuidString(leftover)), "stale");
    const ImportResult result =
        store->importClips({textItem(QStringLiteral("clash"), clock.now(), taken),
                            textItem(QStringLiteral("leftover"), clock.now(), leftover)},
                           largeLimit, largeLimit);
    EXPECT_EQ(result, (ImportResult{2, 0, 2}));
    const QList<ClipboardItem> items = store->listClips();
    EXPECT_EQ(titles(items), texts({"clash", "leftover", "stored"}));
    EXPECT_NE(items[0].id(), taken);
    EXPECT_NE(items[1].id(), leftover);
    EXPECT_EQ(readFile(QStringLiteral("Blobs/%1/0-0.blob").arg(json::uuidString(leftover))),
              "stale");
}

TEST_F(ImportClips, AnEmptyListSavesOnceAndCountsNothing)
{
    const int before = writes();
    EXPECT_EQ(store->importClips({}, 0, 0), (ImportResult{0, 0, 0}));
    EXPECT_EQ(writes(), before + 2);
}

TEST_F(ImportClips, AnyFailureRollsBackEveryFolderAndKeepsBothFiles)
{
    recordText(*store, QStringLiteral("existing"));
    const QByteArray manifest = readFile(QStringLiteral("History.json"));
    const QByteArray copy = readFile(QStringLiteral("History.backup.json"));
    const QList<ClipboardItem> backup{textItem(QStringLiteral("big one"), clock.now()),
                                      textItem(QStringLiteral("a"), clock.now()),
                                      textItem(QStringLiteral("existing"), clock.now())};

    // Too large (the first backup item is taken last), a blob that cannot be written, and a
    // manifest that cannot be saved.
    EXPECT_THROW(store->importClips(backup, 3, largeLimit), ClipboardCaptureError);
    fileSystem.inject({FileSystemStep::newFile, ENOSPC, QStringLiteral(".blob"), 1, false});
    EXPECT_THROW(store->importClips(backup, largeLimit, largeLimit), HistoryStoreError);
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, QStringLiteral("History.json"));
    EXPECT_THROW(store->importClips(backup, largeLimit, largeLimit), HistoryStoreError);

    EXPECT_EQ(blobFolders().size(), 1);
    EXPECT_EQ(readFile(QStringLiteral("History.json")), manifest);
    EXPECT_EQ(readFile(QStringLiteral("History.backup.json")), copy);
    const QList<ClipboardItem> items = store->listClips();
    EXPECT_EQ(titles(items), texts({"existing"}));
    EXPECT_FALSE(items[0].note());
}

TEST_F(ImportClips, FailedRollbackDeletionsAreAddedToTheError)
{
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, QStringLiteral("History.json"));
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, QStringLiteral("Blobs/"));
    try {
        store->importClips({textItem(QStringLiteral("a"), clock.now())}, largeLimit, largeLimit);
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteRepresentation);
        EXPECT_TRUE(error.text().startsWith(
            QStringLiteral("Clipboard history metadata could not be saved: ")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(QStringLiteral(" Rollback also reported: ")));
    }
    EXPECT_TRUE(store->listClips().isEmpty());
}

// Legacy migration -----------------------------------------------------------------------------

TEST(LegacyItems, MigrationIdentifiersAreTheFirstDigestBytes)
{
    const QString digest = sha256Hex(QByteArray("3\0hello", 7));
    const QUuid id = migrationItemID(QStringLiteral("hello"), 3);
    EXPECT_EQ(json::uuidString(id).remove(u'-').toLower(), digest.left(32));
    EXPECT_EQ(migrationItemID(QStringLiteral("hello"), 3), id);
    EXPECT_NE(migrationItemID(QStringLiteral("hello"), 4), id);
}

TEST(LegacyItems, TextItemsArePlainTextClips)
{
    const Date now = Date::fromSecondsSinceReferenceDate(1000);
    const ClipboardItem item = legacyTextItem(0, QStringLiteral("Grüße"), now);
    EXPECT_EQ(item.id(), migrationItemID(QStringLiteral("Grüße"), 0));
    EXPECT_EQ(item.title(), QStringLiteral("Grüße"));
    EXPECT_EQ(item.kind(), ClipboardItem::Kind::text);
    EXPECT_EQ(item.createdAt(), now);
    EXPECT_EQ(item.lastCopiedAt(), now);
    EXPECT_EQ(item.plainText(), QStringLiteral("Grüße"));
    EXPECT_EQ(item.allRepresentations()[0].type, QStringLiteral("public.utf8-plain-text"));
}

class Migration : public ImportClips {
protected:
    QByteArray legacyJson(const QList<ClipboardItem> &items)
    {
        json::Value array = json::Value::array();
        for (const ClipboardItem &item : items)
            array.push_back(item.toJson());
        return json::writeJson(array);
    }
    void migrateStrings(const QStringList &strings)
    {
        store->migrateLegacyHistory(std::nullopt, strings, 100, 100);
    }
};

TEST_F(Migration, StringsKeepTheirOrderInFrontOfTheHistory)
{
    recordText(*store, QStringLiteral("existing"));
    migrateStrings({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    const QList<ClipboardItem> items = store->listClips();
    EXPECT_EQ(titles(items), texts({"a", "b", "a", "existing"}));
    EXPECT_NE(items[0].id(), items[2].id());
    EXPECT_EQ(readFile(QStringLiteral("LegacyMigration-v1.complete")), "complete");
    EXPECT_EQ(permissions(QStringLiteral("LegacyMigration-v1.complete")), 0600u);
}

TEST_F(Migration, JsonItemsKeepCreationAndTakeTheMigrationTimeAsCopyDate)
{
    const Date created = clock.now().adding(-5000);
    ClipboardItem legacy = textItem(QStringLiteral("from the past"), created);
    clock.advance(7);
    store->migrateLegacyHistory(legacyJson({legacy}), std::nullopt, 1, 1);
    const QList<ClipboardItem> items = store->listClips();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id(), legacy.id());
    EXPECT_EQ(items[0].createdAt(), created);
    EXPECT_EQ(items[0].lastCopiedAt(), clock.now());
}

TEST_F(Migration, UndecodableJsonFailsAndWritesNothing)
{
    try {
        store->migrateLegacyHistory(QByteArray("[{\"id\":1}]"), std::nullopt, 100, 100);
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::migrationFailed);
        EXPECT_TRUE(error.text().startsWith(QStringLiteral(
            "The legacy storedClips data is still preserved in the settings file. ")));
    }
    EXPECT_FALSE(exists(QStringLiteral("LegacyMigration-v1.complete")));
    EXPECT_FALSE(exists(QStringLiteral("History.json")));
}

TEST_F(Migration, FirstStartWithoutLegacyDataOnlyWritesTheMarker)
{
    const int before = writes();
    store->migrateLegacyHistory(std::nullopt, std::nullopt, 100, 100);
    EXPECT_EQ(writes(), before + 1);
    EXPECT_TRUE(exists(QStringLiteral("LegacyMigration-v1.complete")));
    store->migrateLegacyHistory(std::nullopt, std::nullopt, 100, 100);
    EXPECT_EQ(writes(), before + 1);
}

TEST_F(Migration, AFinishedMigrationWritesNothingAndAPartialOneIsCompleted)
{
    writeFile(QStringLiteral("LegacyMigration-v1.complete"), "anything");
    const QStringList strings{QStringLiteral("a"), QStringLiteral("b")};
    // Interrupted after "b" was stored (items are stored from the last one).
    store->importClips({legacyTextItem(1, QStringLiteral("b"), clock.now())}, largeLimit,
                       largeLimit);
    const int before = writes();
    migrateStrings(strings);
    EXPECT_EQ(titles(store->listClips()), texts({"a", "b"}));
    EXPECT_EQ(writes(), before + 4); // one blob, both manifest files, the marker
    EXPECT_EQ(readFile(QStringLiteral("LegacyMigration-v1.complete")), "complete");

    const int after = writes();
    migrateStrings(strings);
    EXPECT_EQ(writes(), after);
}

TEST_F(Migration, AStoredRepresentationThatDoesNotReadBackStopsBeforeTheMarker)
{
    const QUuid id = migrationItemID(QStringLiteral("a"), 0);
    fileSystem.runAtStep(FileSystemStep::readFile, [&](const QString &path) {
        if (path.endsWith(QStringLiteral("0-0.blob")))
            writeFile(QStringLiteral("Blobs/%1/0-0.blob").arg(json::uuidString(id)), "X");
    });
    try {
        migrateStrings({QStringLiteral("a")});
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral(
            "A migrated clipboard representation failed verification. Legacy data was not "
            "removed. ")))
            << error.text().toStdString();
    }
    EXPECT_FALSE(exists(QStringLiteral("LegacyMigration-v1.complete")));
    EXPECT_EQ(store->listClips().size(), 1);
}

TEST_F(Migration, AMarkerThatCannotBeWrittenIsRetriedSafely)
{
    fileSystem.failNext(FileSystemStep::writeData, EIO, QStringLiteral("LegacyMigration"));
    EXPECT_THROW(migrateStrings({QStringLiteral("a")}), HistoryStoreError);
    EXPECT_EQ(store->listClips().size(), 1);
    migrateStrings({QStringLiteral("a")});
    EXPECT_EQ(store->listClips().size(), 1);
    EXPECT_TRUE(exists(QStringLiteral("LegacyMigration-v1.complete")));
}

TEST_F(Migration, AFailedSaveRemovesTheItemsFolder)
{
    migrateStrings({QStringLiteral("first")});
    fileSystem.failNext(FileSystemStep::writeData, EIO, QStringLiteral("History.json"));
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, QStringLiteral("Blobs/"));
    try {
        migrateStrings({QStringLiteral("first"), QStringLiteral("second")});
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::migrationFailed);
        EXPECT_TRUE(error.text().contains(
            QStringLiteral(" The uncommitted payload also could not be removed: ")));
    }
    EXPECT_EQ(titles(store->listClips()), texts({"first"}));
}

// A manifest renamed into place whose folder cannot be synced may or may not survive: the item
// is refused, the manifest as it was goes back, and every later start migrates the item afresh.
TEST_F(Migration, SaveWhoseFolderCannotBeSyncedLeavesTheHistoryAsItWas)
{
    migrateStrings({QStringLiteral("first")});
    const QStringList strings{QStringLiteral("first"), QStringLiteral("second")};
    fileSystem.failNext(FileSystemStep::syncFolder, EIO, QStringLiteral("History.json"));
    EXPECT_THROW(migrateStrings(strings), HistoryStoreError);
    EXPECT_EQ(titles(store->listClips()), texts({"first"}));
    store.reset();

    store = openStore();
    EXPECT_EQ(titles(store->listClips()), texts({"first"})) << "no item listed without its files";
    migrateStrings(strings);
    EXPECT_EQ(titles(store->listClips()), texts({"second", "first"}));
    for (const ClipboardItem &item : store->listClips())
        EXPECT_NO_THROW(item.allRepresentations()[0].loadData(fileSystem));
}

TEST_F(Migration, FromTheDefaultsStoreTheOlderValueGoesOnlyAfterSuccess)
{
    InMemoryDefaultsStore defaults;
    defaults.setStringArray(legacyHistoryDefaultsKey, {QStringLiteral("x"), QStringLiteral("y")});
    fileSystem.failNext(FileSystemStep::writeData, EIO, QStringLiteral("LegacyMigration"));
    EXPECT_THROW(migrateLegacyHistoryFromDefaults(*store, defaults, 100, storagetest::unlimited(),
                                                  clock.now()),
                 HistoryStoreError);
    EXPECT_TRUE(defaults.contains(legacyHistoryDefaultsKey));

    const QList<ClipboardItem> items = migrateLegacyHistoryFromDefaults(
        *store, defaults, 100, {.maximumItemCount = 1}, clock.now());
    EXPECT_EQ(titles(items), texts({"x"}));
    EXPECT_FALSE(defaults.contains(legacyHistoryDefaultsKey));

    // A value of another type counts as present, gives no items and is removed.
    defaults.setInteger(legacyHistoryDefaultsKey, 7);
    const LegacyHistoryValue value = readLegacyHistory(defaults);
    EXPECT_TRUE(value.isPresent);
    EXPECT_FALSE(value.data);
    EXPECT_FALSE(value.strings);
    migrateLegacyHistoryFromDefaults(*store, defaults, 100, storagetest::unlimited(), clock.now());
    EXPECT_FALSE(defaults.contains(legacyHistoryDefaultsKey));
}

} // namespace
} // namespace pellora
