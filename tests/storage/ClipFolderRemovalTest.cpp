// The folders of clips a change drops are deleted on a thread of their own once the change is on
// disk: the change is answered, and the store goes on serving, while they are still being
// deleted; a folder waiting to be deleted never takes a live clip's files with it; the end of
// the program does not wait for them, and the next opening deletes what is left.
#include "StorageTestSupport.h"

#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/Json.h"
#include "storage/ClipFolderRemover.h"
#include "storage/ManifestJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pellora {
namespace {

using storagetest::largeLimit;
using storagetest::textItem;

// The POSIX file system over a temporary folder whose deletions of clip folders can be held:
// each waits until it is let go, or for at most a few seconds, which counts as a deadlock.
class DeletionHoldingFileSystem final : public PosixFileSystem {
public:
    QString root() const { return m_folder.path() + QStringLiteral("/History"); }

    // Holds the deletions of folders whose path contains pathContaining (any clip folder when
    // empty) from now on.
    void hold(const QString &pathContaining = {})
    {
        const std::lock_guard lock(m_mutex);
        m_holding = true;
        m_pathContaining = pathContaining;
    }
    void letGo()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_changed.notify_all();
    }
    // Whether a held deletion waited so long that it went on by itself.
    bool heldTooLong() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heldTooLong;
    }
    int heldDeletions() const
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }
    void waitUntilAHeldDeletionWaits(int count = 1)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_held >= count; });
    }
    // How long a held deletion waits at most.
    std::chrono::milliseconds longestHold{3000};

    void removeItem(const QString &path) override
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_holding && path.contains(QStringLiteral("/Blobs/")) &&
                !path.contains(QStringLiteral(".staging-")) && path.contains(m_pathContaining)) {
                ++m_held;
                m_changed.notify_all();
                if (!m_changed.wait_for(lock, longestHold, [this] { return !m_holding; }))
                    m_heldTooLong = true;
            }
        }
        PosixFileSystem::removeItem(path);
    }

private:
    QTemporaryDir m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    QString m_pathContaining;
    int m_held = 0;
    bool m_heldTooLong = false;
};

class ClipFolderRemoval : public ::testing::Test {
protected:
    QUuid record(const QString &text, QUuid id = QUuid::createUuid())
    {
        clock.advance(1);
        return store
            ->record(textItem(text, clock.now(), id), storagetest::unlimited(), largeLimit,
                     largeLimit)
            .clip.id();
    }
    QStringList clipFolders() const
    {
        return QDir(files.root() + QStringLiteral("/Blobs"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    std::unique_ptr<ClipboardHistoryStore> open()
    {
        return std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(files.root()), files,
                                                       clock);
    }

    DeletionHoldingFileSystem files;
    ManualClock clock;
    std::unique_ptr<ClipboardHistoryStore> store = open();
};

struct DroppingChange {
    const char *name;
    std::function<ClipListChange(ClipboardHistoryStore &, const QList<QUuid> &, Date)> change;
};

class ChangeThatDropsClips : public ClipFolderRemoval,
                             public ::testing::WithParamInterface<DroppingChange> {};

TEST_P(ChangeThatDropsClips, IsAnsweredWhileTheirFoldersAreStillBeingDeleted)
{
    QList<QUuid> ids;
    for (int index = 0; index < 20; ++index)
        ids.prepend(record(QStringLiteral("clip %1").arg(index)));
    store->setPinned(ids.first(), true);
    files.hold();

    const ClipListChange change = GetParam().change(*store, ids, clock.now());

    EXPECT_FALSE(files.heldTooLong()) << "answered only once the folders were deleted";
    EXPECT_EQ(change.removed.size(), 19);
    EXPECT_EQ(readSavedHistory(files.root()), store->manifest()) << "on disk when answered";
    // The store goes on serving meanwhile.
    const QUuid later = record(QStringLiteral("later"));
    EXPECT_EQ(store->listClips().first().id(), later);

    files.letGo();
    store->waitUntilSaved();
    QStringList expected;
    for (const StoredClip &clip : store->manifest().clips)
        expected.append(json::uuidString(clip.id));
    expected.sort();
    EXPECT_EQ(clipFolders(), expected);
    EXPECT_TRUE(expected.contains(json::uuidString(ids.first()))) << "the pinned clip's folder";
    EXPECT_FALSE(store->latestIssue());
}

INSTANTIATE_TEST_SUITE_P(
    Removals, ChangeThatDropsClips,
    ::testing::Values(
        DroppingChange{"LowerLimit",
                       [](ClipboardHistoryStore &store, const QList<QUuid> &, Date now) {
                           return store.applyStorageLimits({.maximumItemCount = 0}, now);
                       }},
        DroppingChange{"Clear",
                       [](ClipboardHistoryStore &store, const QList<QUuid> &, Date now) {
                           return store.clearClips(HistoryClearRange::allUnpinned, now);
                       }},
        DroppingChange{"CaptureOverTheLimit",
                       [](ClipboardHistoryStore &store, const QList<QUuid> &, Date now) {
                           return store
                               .record(textItem(QStringLiteral("new"), now.adding(1)),
                                       {.maximumItemCount = 1}, largeLimit, largeLimit)
                               .change;
                       }}),
    [](const ::testing::TestParamInfo<DroppingChange> &info) { return info.param.name; });

// A clip stored again under the identifier of a folder that waits to be deleted (an import or
// a migration keeps the identifiers it is given) keeps its new files.
TEST_F(ClipFolderRemoval, ClipStoredUnderTheNameOfAFolderWaitingToBeDeletedKeepsItsFiles)
{
    const QUuid reused = record(QStringLiteral("old content"));
    const QUuid first = record(QStringLiteral("deleted first"));
    store->saveInBackground({});
    // The thread waits on the first folder; the other waits behind it.
    files.hold(json::uuidString(first));
    store->clearClips(HistoryClearRange::everything, clock.now());
    files.waitUntilAHeldDeletionWaits();

    record(QStringLiteral("new content"), reused);
    files.letGo();
    store->waitUntilSaved();

    const QList<ClipboardItem> clips = store->listClips();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].id(), reused);
    EXPECT_EQ(clips[0].items()[0].representations[0].loadData(), "new content");
    EXPECT_EQ(clipFolders(), QStringList{json::uuidString(reused)});
}

// A queued folder that forget() deletes at once is under way like one the thread deletes: the
// remover's lock is not held meanwhile, so that the store's next change goes on.
TEST_F(ClipFolderRemoval, FolderDeletedAtOnceHoldsUpNoOtherCaller)
{
    const QString blobs = files.root() + QStringLiteral("/Blobs");
    const QUuid underWay = QUuid::createUuid(), queued = QUuid::createUuid(),
                later = QUuid::createUuid();
    for (const QUuid &id : {underWay, queued, later})
        ASSERT_TRUE(QDir().mkpath(ClipFolderRemover::folderPath(blobs, id)));
    ClipFolderRemover remover(files, blobs);
    files.hold();
    remover.remove({underWay, queued});
    files.waitUntilAHeldDeletionWaits();
    std::thread forgetting([&] { remover.forget(queued); });
    files.waitUntilAHeldDeletionWaits(2);

    remover.remove({later});
    EXPECT_FALSE(remover.takeFailure());
    EXPECT_FALSE(files.heldTooLong()) << "waited for the folder forget() deletes";

    files.letGo();
    forgetting.join();
    remover.waitUntilDone();
    EXPECT_TRUE(clipFolders().isEmpty());
}

TEST_F(ClipFolderRemoval, EndDoesNotWaitForTheFoldersAndTheNextOpeningDeletesThem)
{
    QList<QUuid> ids;
    for (int index = 0; index < 10; ++index)
        ids.prepend(record(QStringLiteral("clip %1").arg(index)));
    files.longestHold = std::chrono::milliseconds(200);
    files.hold();
    store->applyStorageLimits({.maximumItemCount = 1}, clock.now());
    files.waitUntilAHeldDeletionWaits();

    // Only the folder under way is finished.
    store->finishSaving();
    EXPECT_EQ(files.heldDeletions(), 1);
    EXPECT_EQ(clipFolders().size(), 1 + 8);

    files.letGo();
    store.reset();
    store = open();
    store->waitUntilSaved();
    EXPECT_EQ(clipFolders(), QStringList{json::uuidString(ids.first())});
    EXPECT_EQ(store->manifest().clips.size(), 1);
}

} // namespace
} // namespace pellora
