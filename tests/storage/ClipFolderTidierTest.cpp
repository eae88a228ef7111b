// The files crashes left in the clips' folders are deleted off the opener's thread, while the
// history goes on changing: a file that a change writes into a clip's folder meanwhile, saved or
// still being written, is never taken for a leftover; one that cannot be deleted is told.
#include "StorageTestSupport.h"

#include "platform/json/Json.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/SearchTextFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <thread>

namespace pellora {
namespace {

using storagetest::StoreTest;

// A text long enough for its search text to be kept in a file, ending in word.
QString longTextEndingIn(const QString &word)
{
    QString text;
    while (text.size() < 60'000)
        text += QStringLiteral("lorem ipsum dolor sit amet ");
    return text + word;
}

// Told once, from any thread; waited for at most a few seconds, which counts as a deadlock.
class Signal {
public:
    void tell()
    {
        if (!m_told.exchange(true))
            m_promise.set_value();
    }
    bool waitFor()
    {
        return m_future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }

private:
    std::atomic<bool> m_told = false;
    std::promise<void> m_promise;
    std::shared_future<void> m_future = m_promise.get_future().share();
};

// A change that writes a new search text's file into a clip's folder, and how it meets the
// tidy-up of that folder.
struct ChangeMeetingTheTidyUp {
    const char *name;
    void (*change)(ClipboardHistoryStore &store, const QUuid &clipID, Date date);
    // Saved while the tidy-up waits to list the folder, or with its file being written (its
    // temporary file there) while the folder is listed and tidied.
    bool writeUnderWay;
};

void PrintTo(const ChangeMeetingTheTidyUp &change, std::ostream *stream)
{
    *stream << change.name;
}

void edit(ClipboardHistoryStore &store, const QUuid &clipID, Date)
{
    store.updateDetails(clipID, QStringLiteral("Edited"), std::nullopt,
                        longTextEndingIn(QStringLiteral("needle")));
}

const ChangeMeetingTheTidyUp changes[] = {
    {"EditSavedBeforeTheListing", &edit, false},
    {"EditWrittenDuringTheTidyUp", &edit, true},
    // The clip's folder goes, and a new one takes its place (a removal undone, the item
    // recorded again under its identifier).
    {"ClipRemovedAndRecordedAgain",
     [](ClipboardHistoryStore &store, const QUuid &clipID, Date date) {
         store.removeClip(clipID);
         store.record(
             storagetest::textItem(longTextEndingIn(QStringLiteral("needle")), date, clipID),
             storagetest::unlimited(), storagetest::largeLimit, storagetest::largeLimit);
     },
     false},
};

class LeftoversInTwoClipFolders : public StoreTest {
protected:
    // Two clips of long texts (edited the newer, so tidied first), each with a search text's file
    // that no record names, as a crash leaves it.
    void SetUp() override
    {
        const auto store = openStore();
        other = recordText(*store, longTextEndingIn(QStringLiteral("other"))).clip.id();
        clock.advance(1);
        edited = recordText(*store, longTextEndingIn(QStringLiteral("edited"))).clip.id();
        store->waitUntilSaved();
        editedFolder = folderOf(edited);
        leftoverOfEdited = editedFolder + QStringLiteral("/search-0123456789abcdef.txt");
        leftoverOfOther = folderOf(other) + QStringLiteral("/search-0123456789abcdef.txt");
        writeFile(leftoverOfEdited, "left by a crash");
        writeFile(leftoverOfOther, "left by a crash");
    }
    static QString folderOf(const QUuid &id)
    {
        return QStringLiteral("Blobs/") + json::uuidString(id);
    }

    QUuid other;
    QUuid edited;
    QString editedFolder;
    QString leftoverOfEdited;
    QString leftoverOfOther;
};

// Deleted on the tidy-up's thread: the failure is told as the opening's own was.
TEST_F(LeftoversInTwoClipFolders, LeftoverThatCannotBeDeletedIsANotice)
{
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, leftoverOfEdited);
    const auto store = openStore();
    store->waitUntilSaved();
    EXPECT_TRUE(exists(leftoverOfEdited));
    EXPECT_FALSE(exists(leftoverOfOther));
    ASSERT_TRUE(store->latestIssue());
    EXPECT_TRUE(store->latestIssue()->startsWith(historyStoreTexts().stagingNotCleanedUp))
        << store->latestIssue()->toStdString();
}

class ClipFolderTidier : public LeftoversInTwoClipFolders,
                         public ::testing::WithParamInterface<ChangeMeetingTheTidyUp> {
protected:
    void change(ClipboardHistoryStore &store) { GetParam().change(store, edited, clock.now()); }
};

TEST_P(ClipFolderTidier, KeepsTheFileAChangeWritesMeanwhileAndDeletesTheLeftovers)
{
    Signal tidyUpAtEditedFolder;
    Signal tidyUpMayList;
    Signal writeUnderWay;
    Signal tidyUpPastEditedFolder;
    Signal writeMayGoOn;
    const std::thread::id opener = std::this_thread::get_id();
    std::atomic<bool> listedByTheOpener = false;
    fileSystem.runAtStep(FileSystemStep::listFolder, [&](const QString &path) {
        if (path == this->path(editedFolder)) {
            if (std::this_thread::get_id() == opener) {
                listedByTheOpener = true;
                return;
            }
            tidyUpAtEditedFolder.tell();
            tidyUpMayList.waitFor();
        }
    });
    fileSystem.runAtStep(FileSystemStep::removeItem, [&](const QString &path) {
        if (path == this->path(leftoverOfOther))
            tidyUpPastEditedFolder.tell();
    });
    fileSystem.runAtStep(FileSystemStep::writeData, [&](const QString &path) {
        if (path.startsWith(this->path(editedFolder) + QStringLiteral("/search-"))) {
            writeUnderWay.tell();
            writeMayGoOn.waitFor();
        }
    });

    const auto store = openStore();
    ASSERT_FALSE(listedByTheOpener) << "the opening listed the clip's folder";
    ASSERT_TRUE(tidyUpAtEditedFolder.waitFor());
    if (!GetParam().writeUnderWay) {
        writeMayGoOn.tell();
        change(*store);
        tidyUpMayList.tell();
    } else {
        // The store's thread, for the time of the change.
        std::thread editor([&] { change(*store); });
        EXPECT_TRUE(writeUnderWay.waitFor());
        tidyUpMayList.tell();
        EXPECT_TRUE(tidyUpPastEditedFolder.waitFor());
        writeMayGoOn.tell();
        editor.join();
    }
    store->waitUntilSaved();

    EXPECT_FALSE(exists(leftoverOfEdited));
    EXPECT_FALSE(exists(leftoverOfOther));
    const qsizetype index = store->manifest().indexOfClip(edited);
    ASSERT_GE(index, 0);
    const StoredClip &clip = store->manifest().clips.at(index);
    ASSERT_TRUE(clip.searchIndexFile) << "the new text's file was not kept";
    const QString named = clip.searchIndexFile->relativePath.toString();
    EXPECT_TRUE(SearchTextFile::holds(fileSystem, path(named), *clip.searchIndexFile))
        << named.toStdString();
    for (const QString &name : entries(editedFolder))
        EXPECT_FALSE(atomicWriteTargetOf(name)) << "a write never finished: " << name.toStdString();
    EXPECT_EQ(store->takeLatestIssue(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Changes, ClipFolderTidier, ::testing::ValuesIn(changes),
                         [](const ::testing::TestParamInfo<ChangeMeetingTheTidyUp> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pellora
