// Items another user could plant among the history's files where its folder was open to others:
// their files, a FIFO, a link to a device or to their file. None is read as the user's history,
// none holds the opening up, and nothing of theirs is changed.

#include "StorageTestSupport.h"

#include "model/ClipboardDataError.h"
#include "storage/HistoryStoreTexts.h"
#include "support/PlantedItems.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pellora {
namespace {

using namespace storagetest;
using test::PlantedItem;

// The files a start reads at the root.
const QString rootFiles[] = {
    QStringLiteral("History.json"),         QStringLiteral("History.backup.json"),
    QStringLiteral("History.journal"),      QStringLiteral("History.newest.json"),
    QStringLiteral("LegacyMigration-v1.complete"),
};

class PlantedFilesTest : public StoreTest {
protected:
    // A history of two clips, saved whole, with its journal and its newest clips beside it.
    void SetUp() override
    {
        auto store = openStore();
        recordText(*store, QStringLiteral("first"));
        store->saveInBackground({});
        recordText(*store, QStringLiteral("second"));
        store->migrateLegacyHistory(std::nullopt, std::nullopt, largeLimit, largeLimit);
        store->waitUntilSaved();
        blobName = store->manifest().clips[0].items[0].representations[0].relativePath.toString();
        fileSystem.createFolder(targetFolder(), FolderCreation::withIntermediates, 0755);
    }

    QString targetFolder() const { return fileSystem.path(QStringLiteral("elsewhere")); }
    std::optional<ClipboardHistoryStore::NewestClips> newestClips()
    {
        return ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(rootPath()), fileSystem,
                                                      unlimited(), clock.now());
    }

    QString blobName;
};

TEST_F(PlantedFilesTest, AHistoryWithFilesOfAnotherUserIsRefusedAndLeftAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another user";
    for (const QString &name : rootFiles) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray theirs = readFile(name) + " of another user";
        for (PlantedItem item : {PlantedItem::anotherUsersFile,
                                 PlantedItem::linkToAnotherUsersFile}) {
            SCOPED_TRACE(test::nameOf(item));
            const QByteArray ours = readFile(name);
            ASSERT_TRUE(test::plant(item, path(name), theirs, targetFolder()));
            try {
                openStore();
                ADD_FAILURE() << "opened";
            } catch (const HistoryStoreError &error) {
                EXPECT_EQ(error, HistoryStoreError::cannotCreateStorage(
                                     historyStoreTexts().fileOfAnotherUser.arg(
                                         path(name), QString::fromLatin1(test::anotherUserName))));
            }
            // Nor is any of it shown while the history opens.
            if (name != QStringLiteral("History.backup.json") &&
                name != QStringLiteral("LegacyMigration-v1.complete")) {
                EXPECT_FALSE(newestClips().has_value());
            }
            EXPECT_EQ(readFile(name), theirs);
            EXPECT_EQ(fileSystem.ownerOfTarget(path(name)), test::anotherUserID);
            EXPECT_TRUE(recoveryFolders().isEmpty());
            fileSystem.removeItem(path(name));
            writeFile(name, ours);
        }
    }
    // Their own again, the history opens as it was.
    EXPECT_EQ(titles(openStore()->listClips()), texts({"second", "first"}));
}

// Read as damaged files are: set aside (a clip's file fails to load), never waited on, never
// listed, and what a link leads to stays as it was.
TEST_F(PlantedFilesTest, APlantedFifoDeviceOrLinkIsReadAsDamageWithoutWaiting)
{
    QStringList places(std::begin(rootFiles), std::end(rootFiles));
    places.append(blobName);
    for (const QString &name : std::as_const(places)) {
        for (PlantedItem item : {PlantedItem::fifo, PlantedItem::deviceLink,
                                 PlantedItem::linkToAnotherUsersFile}) {
            SCOPED_TRACE(name.toStdString() + ": " + test::nameOf(item));
            const QByteArray ours = readFile(name);
            if (!test::plant(item, path(name), ours, targetFolder()))
                continue;
            const bool refused = item == PlantedItem::linkToAnotherUsersFile && name != blobName;
            test::FifoWaitWatch watch(path(name));
            try {
                newestClips();
                auto store = openStore();
                EXPECT_FALSE(refused) << "opened";
                for (const ClipboardItem &clip : store->listClips()) {
                    for (const ClipboardRepresentation &representation : clip.items()[0].representations) {
                        if (!representation.backingFileURL()->path().endsWith(name))
                            continue;
                        EXPECT_THROW(representation.loadData(fileSystem), ClipboardDataError);
                    }
                }
            } catch (const HistoryStoreError &error) {
                EXPECT_TRUE(refused) << error.errorDescription().toStdString();
            }
            EXPECT_FALSE(watch.heldUp());
            if (item == PlantedItem::linkToAnotherUsersFile) {
                const QString target = targetFolder() + QStringLiteral("/planted-") +
                                       name.mid(name.lastIndexOf(u'/') + 1);
                EXPECT_EQ(fileSystem.owner(target), test::anotherUserID);
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), ours);
            }
            // The history as it was, for the next place.
            QFile::remove(path(name));
            writeFile(name, ours);
        }
    }
}

} // namespace
} // namespace pellora
