// A change of a history that saves in the background is on disk before the store returns it:
// whatever the disk refuses, at any step of any kind of change, the history the store then
// holds is the one a reopening finds, and a refused change leaves it exactly as it was.
#include "StorageTestSupport.h"

#include "platform/filesystem/PosixFileSystem.h"
#include "storage/ManifestJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

namespace pellora {
namespace {

using storagetest::largeLimit;
using storagetest::textItem;

bool changesTheDisk(FileSystemStep step)
{
    switch (step) {
    case FileSystemStep::writeFileAtomically:
    case FileSystemStep::writeData:
    case FileSystemStep::syncFile:
    case FileSystemStep::renameIntoPlace:
    case FileSystemStep::syncFolder:
    case FileSystemStep::createFolder:
    case FileSystemStep::moveItem:
    case FileSystemStep::removeItem:
    case FileSystemStep::syncFolderEntries:
    case FileSystemStep::appendToFile:
    case FileSystemStep::appendData:
    case FileSystemStep::reserveSpace:
        return true;
    default:
        return false;
    }
}

// The POSIX file system over a temporary folder whose nth step that changes the disk, counted
// from when failAt is set, fails with the error.
class NthStepFailing final : public PosixFileSystem {
public:
    QString root() const { return m_folder.path() + QStringLiteral("/History"); }
    void failAt(int step, int error)
    {
        m_steps = 0;
        m_error = error;
        m_failAt = step;
    }
    int steps() const { return m_steps; }
    // Runs at every step, on the thread that takes it; set before the store is opened.
    std::function<void(FileSystemStep, const QString &)> atStep;

protected:
    int injectedError(FileSystemStep step, const QString &path) const override
    {
        if (atStep)
            atStep(step, path);
        if (!changesTheDisk(step) || m_failAt == 0)
            return 0;
        return ++m_steps == m_failAt ? m_error.load() : 0;
    }

private:
    QTemporaryDir m_folder;
    mutable std::atomic<int> m_steps = 0;
    std::atomic<int> m_failAt = 0;
    std::atomic<int> m_error = 0;
};

struct Seeded {
    QUuid plain;
    QUuid pinned;
    QUuid oldest;
};

using Change = std::function<void(ClipboardHistoryStore &, const Seeded &, ManualClock &)>;

struct KindOfChange {
    const char *name;
    Change change;
};

const HistoryLimits unlimited = storagetest::unlimited();

ClipboardItem capture(const QString &text, ManualClock &clock)
{
    clock.advance(1);
    return textItem(text, clock.now());
}

const std::vector<KindOfChange> kindsOfChange{
    {"capture",
     [](ClipboardHistoryStore &store, const Seeded &, ManualClock &clock) {
         store.record(capture(QStringLiteral("new"), clock), unlimited, largeLimit, largeLimit);
     }},
    {"capture that drops the oldest",
     [](ClipboardHistoryStore &store, const Seeded &, ManualClock &clock) {
         store.record(capture(QStringLiteral("new"), clock), {.maximumItemCount = 2}, largeLimit,
                      largeLimit);
     }},
    {"copy again",
     [](ClipboardHistoryStore &store, const Seeded &, ManualClock &clock) {
         store.record(capture(QStringLiteral("oldest"), clock), unlimited, largeLimit, largeLimit);
     }},
    {"pin", [](ClipboardHistoryStore &store, const Seeded &seeded,
               ManualClock &) { store.setPinned(seeded.plain, true); }},
    {"use", [](ClipboardHistoryStore &store, const Seeded &seeded,
               ManualClock &clock) { store.markUsed(seeded.plain, clock.now()); }},
    {"edit",
     [](ClipboardHistoryStore &store, const Seeded &seeded, ManualClock &) {
         store.updateDetails(seeded.plain, QStringLiteral("Title"), QStringLiteral("note"),
                             QStringLiteral("edited"));
     }},
    {"recognized text",
     [](ClipboardHistoryStore &store, const Seeded &seeded, ManualClock &) {
         store.updateImageAnalysis(seeded.plain, QStringLiteral("text"), {});
     }},
    {"snippet",
     [](ClipboardHistoryStore &store, const Seeded &seeded, ManualClock &) {
         store.updateTitleAndSnippet(seeded.plain, QStringLiteral("Sig"),
                                     SnippetDefinition{.keyword = QStringLiteral(";sig")});
     }},
    {"delete", [](ClipboardHistoryStore &store, const Seeded &seeded,
                  ManualClock &) { store.removeClip(seeded.plain); }},
    {"clear",
     [](ClipboardHistoryStore &store, const Seeded &, ManualClock &clock) {
         store.clearClips(HistoryClearRange::allUnpinned, clock.now());
     }},
    {"limits",
     [](ClipboardHistoryStore &store, const Seeded &, ManualClock &clock) {
         store.applyStorageLimits({.maximumItemCount = 1}, clock.now());
     }},
    {"import",
     [](ClipboardHistoryStore &store, const Seeded &, ManualClock &clock) {
         store.importClips(
             {capture(QStringLiteral("imported"), clock), capture(QStringLiteral("plain"), clock)},
             largeLimit, largeLimit);
     }},
};

class DurableBeforeShown : public ::testing::TestWithParam<int> {};

TEST_P(DurableBeforeShown, WhatTheStoreHoldsAfterAFailureAtAnyStepIsWhatIsOnDisk)
{
    const int error = GetParam();
    for (const KindOfChange &kind : kindsOfChange) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE(testing::Message() << kind.name << ", step " << step);
            NthStepFailing files;
            ManualClock clock;
            std::optional<StoredManifest> held;
            std::optional<StoredManifest> before;
            bool refused = false;
            {
                ClipboardHistoryStore store(QUrl::fromLocalFile(files.root()), files, clock);
                store.saveInBackground({});
                Seeded seeded;
                seeded.oldest = store
                                    .record(capture(QStringLiteral("oldest"), clock), unlimited,
                                            largeLimit, largeLimit)
                                    .clip.id();
                seeded.pinned = store
                                    .record(capture(QStringLiteral("pinned"), clock), unlimited,
                                            largeLimit, largeLimit)
                                    .clip.id();
                store.setPinned(seeded.pinned, true);
                seeded.plain = store
                                   .record(capture(QStringLiteral("plain"), clock), unlimited,
                                           largeLimit, largeLimit)
                                   .clip.id();
                before = store.manifest();

                files.failAt(step, error);
                try {
                    kind.change(store, seeded, clock);
                } catch (const std::exception &) {
                    refused = true;
                }
                const bool reachedTheStep = files.steps() >= step;
                files.failAt(0, 0);
                held = store.manifest();
                if (refused) {
                    EXPECT_EQ(*held, *before) << "a refused change left the history as it was";
                }

                // Reopened as after a crash now: what the store holds is what is on disk.
                PosixFileSystem plain;
                ClipboardHistoryStore reopened(QUrl::fromLocalFile(files.root()), plain, clock);
                EXPECT_EQ(reopened.manifest(), *held)
                    << (refused ? "refused" : "returned") << ", " << held->clips.size()
                    << " clips held, " << reopened.manifest().clips.size() << " on disk";
                if (!reachedTheStep || ::testing::Test::HasFailure())
                    break;
            }
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Disk, DurableBeforeShown, ::testing::Values(ENOSPC, EIO),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == ENOSPC ? "Full" : "Failing");
                         });

// A store with a history saved in the background on an ordinary folder.
class FoldingTest : public storagetest::StoreTest {
protected:
    QUuid record(const QString &text)
    {
        clock.advance(1);
        return store->record(textItem(text, clock.now()), unlimited, largeLimit, largeLimit)
            .clip.id();
    }

    std::unique_ptr<ClipboardHistoryStore> store = openStore();
};

TEST_F(FoldingTest, AFoldThatFailsLosesNothingAndStopsNoChange)
{
    std::atomic<int> problems = 0;
    store->saveInBackground([&](std::optional<QString> problem) {
        if (problem)
            ++problems;
    });
    record(QStringLiteral("first"));
    // The manifest cannot be written whole: a journal that outgrows it asks for a fold.
    fileSystem.failAlways(FileSystemStep::writeData, ENOSPC, storagetest::primaryName);
    record(QString(100 * 1024, u'x'));
    store->waitUntilSaved();
    const QUuid later = record(QStringLiteral("later"));
    store->setPinned(later, true);
    store->waitUntilSaved();
    EXPECT_GE(problems.load(), 1) << "the failed fold was reported";

    {
        PosixFileSystem plain;
        ClipboardHistoryStore reopened(QUrl::fromLocalFile(rootPath()), plain, clock);
        EXPECT_EQ(reopened.manifest(), store->manifest()) << "the journal holds every change";
    }
    // Once the disk takes it, the end folds the journal in: the manifest alone holds it.
    fileSystem.clearFaults();
    store->finishSaving();
    EXPECT_TRUE(journalHoldsNoChange());
    EXPECT_EQ(readSavedHistory(rootPath()), store->manifest());
}

TEST(Folding, ChangesMadeWhileTheManifestIsWrittenWholeGoOnInTheJournal)
{
    NthStepFailing files;
    ManualClock clock;
    // The folding thread waits, half way through writing the manifest, until the changes
    // below have been made.
    std::atomic<bool> armed = false;
    std::atomic<bool> folding = false;
    std::atomic<bool> changed = false;
    files.atStep = [&](FileSystemStep step, const QString &path) {
        if (!armed || step != FileSystemStep::renameIntoPlace || !path.endsWith(u"/History.json") ||
            folding.exchange(true))
            return;
        for (int wait = 0; wait < 1000 && !changed; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ClipboardHistoryStore store(QUrl::fromLocalFile(files.root()), files, clock);
    const auto record = [&](const QString &text) {
        return store.record(capture(text, clock), unlimited, largeLimit, largeLimit).clip.id();
    };
    store.saveInBackground({});
    // The first change writes the manifest whole (there is none yet to follow).
    record(QStringLiteral("first"));
    armed = true;
    // A journal that outgrows the manifest is folded at once.
    record(QString(100 * 1024, u'y'));
    for (int wait = 0; wait < 1000 && !folding; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(folding) << "a fold began";
    for (int index = 0; index < 20; ++index)
        store.setPinned(record(QStringLiteral("during %1").arg(index)), index % 2 == 0);
    changed = true;
    store.waitUntilSaved();

    PosixFileSystem plain;
    ClipboardHistoryStore reopened(QUrl::fromLocalFile(files.root()), plain, clock);
    EXPECT_EQ(reopened.manifest(), store.manifest());
    EXPECT_EQ(reopened.manifest().clips.size(), 22);
    EXPECT_TRUE(QFile::exists(files.root() + QStringLiteral("/History.journal")))
        << "the changes made during the fold are still lines of the journal";
}

// An end on another thread just as saving in the background begins finds the history either
// not yet journalled or journalled with the thread that folds it, never one without the other.
TEST_F(FoldingTest, EndingFromAnotherThreadAsSavingInTheBackgroundBegins)
{
    for (int round = 0; round < 100; ++round) {
        std::atomic<bool> go = false;
        std::thread ending([&] {
            while (!go)
                std::this_thread::yield();
            store->finishSaving();
        });
        go = true;
        store->saveInBackground({});
        ending.join();
        record(QStringLiteral("after the end %1").arg(round));
        const StoredManifest expected = store->manifest();
        store.reset();
        store = openStore();
        ASSERT_EQ(store->manifest(), expected);
    }
}

TEST_F(FoldingTest, EndingFromTwoThreadsAtOnceSavesOnceAndReturnsToBoth)
{
    store->saveInBackground({});
    record(QStringLiteral("one"));
    record(QStringLiteral("two"));
    std::atomic<int> returned = 0;
    std::thread first([&] {
        store->finishSaving();
        ++returned;
    });
    std::thread second([&] {
        store->finishSaving();
        ++returned;
    });
    first.join();
    second.join();
    EXPECT_EQ(returned.load(), 2);
    EXPECT_TRUE(journalHoldsNoChange());
    EXPECT_EQ(readSavedHistory(rootPath()), store->manifest());
    // Changes after the end are still saved before they are shown.
    record(QStringLiteral("three"));
    PosixFileSystem plain;
    ClipboardHistoryStore reopened(QUrl::fromLocalFile(rootPath()), plain, clock);
    EXPECT_EQ(reopened.manifest(), store->manifest());
}

} // namespace
} // namespace pellora
