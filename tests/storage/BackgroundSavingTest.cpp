// Saving on a thread of its own: a save is the change it makes, appended to the journal, and
// the manifest with its journal always reads back as the history the store holds.
#include "StorageTestSupport.h"

#include "platform/json/Json.h"
#include "storage/HistoryFileWriter.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestJournal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora {
namespace {

using storagetest::copyName;
using storagetest::primaryName;
using storagetest::storedClip;

const QString journalName = QStringLiteral("History.journal");

// ---------------------------------------------------------------------------------------------
// The journal's changes

ManifestChange frontChange(const StoredClip &clip)
{
    ManifestChange change;
    change.front = {clip};
    return change;
}

// A journal is read up to its first damaged line: the lines before it count, a last line cut
// short by a crash is left out, and the first line names the manifest the changes follow.
TEST(ManifestJournalTest, ReadsEveryIntactLineBeforeTheFirstDamagedOne)
{
    const Date date = Date::fromSecondsSinceReferenceDate(800000000);
    const StoredClip a = storedClip(date), b = storedClip(date);
    const QByteArray header = JournalHeader{.generation = 7}.encodedLine();
    const QByteArray first = frontChange(a).encodedLine();
    const QByteArray second = frontChange(b).encodedLine();

    const ManifestJournal cutShort =
        ManifestJournal::read(header + first + second.left(second.size() - 1));
    ASSERT_TRUE(cutShort.header);
    EXPECT_EQ(cutShort.header->generation, 7);
    EXPECT_EQ(cutShort.changes, QList<ManifestChange>{frontChange(a)});
    EXPECT_TRUE(cutShort.endsCutShort);
    EXPECT_EQ(cutShort.unreadLines, 0);
    EXPECT_EQ(cutShort.intactBytes, header.size() + first.size());

    for (const QByteArray &damaged :
         {QByteArray("{\"front\":5}\n"), QByteArray("not json\n"), second.left(40) + '\n'}) {
        const ManifestJournal journal = ManifestJournal::read(header + first + damaged + second);
        EXPECT_EQ(journal.changes, QList<ManifestChange>{frontChange(a)}) << damaged.data();
        EXPECT_EQ(journal.unreadLines, 2) << "the damaged line and every line after it";
        EXPECT_EQ(journal.intactBytes, header.size() + first.size());
    }

    StoredManifest manifest;
    manifest.generation = 7;
    EXPECT_TRUE(cutShort.belongsTo(manifest));
    manifest.generation = 8;
    EXPECT_FALSE(cutShort.belongsTo(manifest));
    EXPECT_TRUE(cutShort.isOlderThan(manifest));
    manifest.generation = 6;
    EXPECT_FALSE(cutShort.belongsTo(manifest)) << "a journal of a manifest that was lost";
    EXPECT_FALSE(cutShort.isOlderThan(manifest));

    // Written before journals named their manifest: it follows a manifest that names none.
    const ManifestJournal older = ManifestJournal::read(first + second);
    EXPECT_FALSE(older.header);
    EXPECT_EQ(older.changes.size(), 2);
    EXPECT_TRUE(older.belongsTo(StoredManifest{}));
    EXPECT_FALSE(older.belongsTo(manifest));
}

// ---------------------------------------------------------------------------------------------
// The store saving in the background

class BackgroundSavingTest : public storagetest::StoreTest {
protected:
    std::unique_ptr<ClipboardHistoryStore> openSavingInBackground()
    {
        auto store = openStore();
        store->saveInBackground([this](std::optional<QString> problem) {
            const std::lock_guard lock(m_mutex);
            m_reports.push_back(std::move(problem));
        });
        return store;
    }

    std::vector<std::optional<QString>> reports()
    {
        const std::lock_guard lock(m_mutex);
        return m_reports;
    }

    // A store saving in the background whose two clips' saves are in the journal.
    std::unique_ptr<ClipboardHistoryStore> openWithJournal()
    {
        auto store = openSavingInBackground();
        // The first save writes the manifest whole; one coalesced with it would too.
        recordText(*store, QStringLiteral("one"));
        store->waitUntilSaved();
        recordText(*store, QStringLiteral("two"));
        store->waitUntilSaved();
        EXPECT_TRUE(exists(journalName));
        return store;
    }

    QString clipFolder(const QUuid &id) const
    {
        return QStringLiteral("Blobs/") + json::uuidString(id);
    }

    // Ends the store as a crash right after its last save would: the files keep what they
    // hold now, without the manifest (nor the newest clips derived from it) written whole at a
    // clean end.
    void crashAfterSaving(std::unique_ptr<ClipboardHistoryStore> &store)
    {
        store->waitUntilSaved();
        std::map<QString, std::optional<QByteArray>> files;
        for (const QString &name :
             {primaryName, copyName, journalName, QStringLiteral("History.newest.json")})
            files[name] = exists(name) ? std::optional(readFile(name)) : std::nullopt;
        store.reset();
        for (const auto &[name, bytes] : files) {
            if (bytes)
                writeFile(name, *bytes);
            else if (exists(name))
                fileSystem.removeItem(path(name));
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::optional<QString>> m_reports;
};

TEST_F(BackgroundSavingTest, ChangesGoToTheJournalAndReadBackWithTheManifest)
{
    auto store = openSavingInBackground();
    recordText(*store, QStringLiteral("one"));
    store->waitUntilSaved();
    // The first save writes a manifest: a journal always has one to apply to.
    ASSERT_TRUE(exists(primaryName));
    ASSERT_TRUE(exists(copyName));
    const QByteArray written = readFile(primaryName);

    recordText(*store, QStringLiteral("two"));
    const QUuid three = recordText(*store, QStringLiteral("three")).clip.id();
    recordText(*store, QStringLiteral("one")); // the same content again: moved to the front
    const QUuid two = store->manifest().clips[2].id;
    store->setPinned(three, true);
    store->removeClip(two);
    store->waitUntilSaved();

    EXPECT_EQ(readFile(primaryName), written) << "the manifest is not rewritten per change";
    EXPECT_TRUE(exists(journalName));
    EXPECT_FALSE(exists(clipFolder(two))) << "deleted once a manifest without it was saved";
    const StoredManifest expected = store->manifest();
    ASSERT_EQ(expected.clips.size(), 2);
    EXPECT_EQ(readSavedHistory(rootPath()), expected);
    crashAfterSaving(store);
    EXPECT_EQ(openStore()->manifest(), expected);
    EXPECT_TRUE(reports().empty());
}

// Every kind of change the store makes, as its line in the journal: read back, applied to the
// history before it, once or twice (a journal may be applied again to a manifest that holds it),
// it gives the history after it.
TEST_F(BackgroundSavingTest, EachJournalLineTurnsTheHistoryBeforeIntoTheOneAfterEvenAppliedTwice)
{
    auto store = openWithJournal();
    const auto record = [&](const char *text, const HistoryLimits &limits) {
        clock.advance(1);
        store->record(storagetest::textItem(QString::fromUtf8(text), clock.now()), limits,
                      storagetest::largeLimit, storagetest::largeLimit);
    };
    const auto idOf = [&](const char *title) {
        for (const StoredClip &clip : store->manifest().clips) {
            if (clip.title == QString::fromUtf8(title))
                return clip.id;
        }
        ADD_FAILURE() << title;
        return QUuid();
    };
    const HistoryLimits fourUnpinned{.maximumItemCount = 4};
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"a new clip in front", [&] { record("three", storagetest::unlimited()); }},
        {"a new clip in front, the oldest dropped",
         [&] {
             record("four", fourUnpinned);
             record("five", fourUnpinned);
         }},
        {"a copy again moves a clip to the front", [&] { record("three", fourUnpinned); }},
        {"the last clip moves to the front", [&] { record("two", fourUnpinned); }},
        {"a clip changed in place", [&] { store->setPinned(idOf("four"), true); }},
        {"a clip marked used", [&] { store->markUsed(idOf("five"), clock.now()); }},
        {"a clip removed from the middle", [&] { store->removeClip(idOf("three")); }},
        {"the unpinned clips cleared",
         [&] { store->clearClips(HistoryClearRange::allUnpinned, clock.now()); }},
        {"the limits drop clips",
         [&] {
             record("six", storagetest::unlimited());
             record("seven", storagetest::unlimited());
             store->applyStorageLimits({.maximumItemCount = 1}, clock.now());
         }},
        {"everything cleared",
         [&] { store->clearClips(HistoryClearRange::everything, clock.now()); }},
    };
    for (const auto &[what, change] : cases) {
        SCOPED_TRACE(what);
        StoredManifest before = store->manifest();
        const qsizetype journalSize = readFile(journalName).size();
        change();
        store->waitUntilSaved();
        ASSERT_TRUE(exists(journalName));
        const QByteArray lines = readFile(journalName).mid(journalSize);
        ASSERT_TRUE(lines.endsWith('\n'));
        QList<ManifestChange> changes;
        for (const QByteArray &line : lines.first(lines.size() - 1).split('\n')) {
            changes.append(ManifestChange::decode(line));
            EXPECT_EQ(ManifestChange::decode(changes.last().encodedLine()), changes.last());
        }
        for (int round = 0; round < 2; ++round) {
            for (const ManifestChange &read : std::as_const(changes))
                read.replayOn(before);
            EXPECT_EQ(before, store->manifest()) << "round " << round;
        }
    }
    EXPECT_TRUE(store->manifest().clips.isEmpty());
}

// A line holds only what changed: a new clip is the one clip it holds.
TEST_F(BackgroundSavingTest, JournalLineOfANewClipHoldsThatClipAlone)
{
    auto store = openWithJournal();
    const qsizetype journalSize = readFile(journalName).size();
    const QUuid id = recordText(*store, QStringLiteral("three")).clip.id();
    store->waitUntilSaved();
    QByteArray line = readFile(journalName).mid(journalSize);
    line.chop(1);
    const ManifestChange change = ManifestChange::decode(line);
    EXPECT_EQ(change.front, QList<StoredClip>{store->manifest().clips.first()});
    EXPECT_EQ(change.front.first().id, id);
    EXPECT_TRUE(change.changed.isEmpty());
    EXPECT_TRUE(change.removed.isEmpty());
}

TEST_F(BackgroundSavingTest, CleanEndLeavesTheWholeHistoryInTheManifest)
{
    auto store = openWithJournal();
    // Handed over and not yet written when the end comes.
    recordText(*store, QStringLiteral("three"));
    const StoredManifest expected = store->manifest();

    store.reset();

    EXPECT_TRUE(journalHoldsNoChange());
    EXPECT_EQ(StoredManifest::decode(readFile(primaryName)), expected);
    EXPECT_EQ(readFile(copyName), readFile(primaryName));
    EXPECT_TRUE(reports().empty());
}

// A manifest that cannot be written whole at the end leaves the journal, which still holds
// every change.
TEST_F(BackgroundSavingTest, CleanEndThatCannotWriteTheManifestKeepsTheJournal)
{
    auto store = openWithJournal();
    const StoredManifest expected = store->manifest();
    fileSystem.failAlways(FileSystemStep::writeData, ENOSPC);

    store.reset();

    fileSystem.clearFaults();
    EXPECT_TRUE(exists(journalName));
    EXPECT_EQ(openStore()->manifest(), expected);
}

// The end writes the history whole at most once. Here it comes while a fold is under way, one
// change after the history that fold writes: the fold is the end's write, and that change is
// left in the journal, which the next opening applies.
TEST_F(BackgroundSavingTest, EndThatComesDuringAFoldLetsThatFoldBeItsOneWholeWrite)
{
    const std::thread::id testThread = std::this_thread::get_id();
    const QString manifestPath = path(primaryName);
    std::unique_ptr<ClipboardHistoryStore> store;
    std::thread finisher;
    std::promise<void> endBegun;
    std::atomic<bool> armed = false;
    bool foldReached = false;
    int wholeWrites = 0;
    fileSystem.runAtStep(FileSystemStep::writeFileAtomically, [&](const QString &written) {
        if (!armed || std::this_thread::get_id() == testThread || written != manifestPath ||
            std::exchange(foldReached, true)) {
            return;
        }
        // On the folding thread, with the history it writes already taken.
        wholeWrites = fileSystem.callCount(FileSystemStep::writeFileAtomically, primaryName);
        recordText(*store, QStringLiteral("during the fold"));
        finisher = std::thread([&] { store->finishSaving(); });
        // Returns once the end has asked the folding to stop: the fold goes on from there.
        store->waitUntilSaved();
        endBegun.set_value();
    });
    store = openWithJournal();
    armed = true;
    // Folded in once the history has been quiet for a moment.
    recordText(*store, QStringLiteral("three"));
    ASSERT_EQ(endBegun.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    finisher.join();
    const StoredManifest expected = store->manifest();

    EXPECT_EQ(fileSystem.callCount(FileSystemStep::writeFileAtomically, primaryName), wholeWrites)
        << "the history was written whole again after the fold";
    EXPECT_TRUE(exists(journalName)) << "the change made during the fold is kept there";
    store.reset();
    fileSystem.clearActions();
    EXPECT_EQ(openStore()->manifest(), expected);
}

// Many changes handed over without waiting, while the saver folds its growing journal into
// manifests written whole from copies of the history: every change reaches the files once.
TEST_F(BackgroundSavingTest, ChangesHandedOverWhileTheManifestIsWrittenWholeAreAllKept)
{
    auto store = openSavingInBackground();
    const HistoryLimits limits{.maximumItemCount = 20};
    const QString padding(400, u'x');
    for (int round = 0; round < 300; ++round) {
        clock.advance(1);
        const QString text = QString::number(round) + padding;
        const auto outcome = store->record(storagetest::textItem(text, clock.now()), limits,
                                           storagetest::largeLimit, storagetest::largeLimit);
        if (round % 7 == 0)
            store->setPinned(outcome.clip.id(), round % 14 == 0);
        if (round % 11 == 0)
            store->removeClip(store->manifest().clips.last().id);
    }
    store->waitUntilSaved();
    const StoredManifest expected = store->manifest();
    EXPECT_EQ(readSavedHistory(rootPath()), expected);
    QStringList folders;
    for (const StoredClip &clip : expected.clips)
        folders.append(json::uuidString(clip.id));
    folders.sort();
    QStringList onDisk = blobFolders();
    onDisk.sort();
    EXPECT_EQ(onDisk, folders) << "the dropped clips' folders are deleted, no others";
    store.reset();
    EXPECT_EQ(openStore()->manifest(), expected);
    EXPECT_TRUE(reports().empty());
}

TEST_F(BackgroundSavingTest, QuietHistoryFoldsItsJournalIntoTheManifest)
{
    auto store = openWithJournal();
    QElapsedTimer timer;
    timer.start();
    while (!journalHoldsNoChange() && timer.elapsed() < 20'000)
        QThread::msleep(20);
    EXPECT_TRUE(journalHoldsNoChange());
    EXPECT_EQ(StoredManifest::decode(readFile(primaryName)), store->manifest());
    EXPECT_EQ(readFile(copyName), readFile(primaryName));
}

TEST_F(BackgroundSavingTest, SynchronousSaveAfterOpeningAJournalFoldsItIn)
{
    QUuid first;
    {
        auto store = openWithJournal();
        first = store->manifest().clips.last().id;
        recordText(*store, QStringLiteral("three"));
        crashAfterSaving(store);
    }
    ASSERT_TRUE(exists(journalName));
    auto store = openStore();
    EXPECT_EQ(store->manifest().clips.size(), 3);
    store->removeClip(first);
    EXPECT_TRUE(journalHoldsNoChange());
    // Left in place, the journal would bring the removed clip back.
    EXPECT_EQ(openStore()->manifest(), store->manifest());
}

// A change the journal refuses is refused: the history stays exactly as it was, the new clip's
// files are gone, and the next change goes on from the lines known to be whole.
TEST_F(BackgroundSavingTest, ChangeTheJournalRefusesIsRefusedAndTheNextIsSaved)
{
    auto store = openWithJournal();
    const StoredManifest before = store->manifest();
    fileSystem.failAlways(FileSystemStep::appendData, EIO);
    try {
        recordText(*store, QStringLiteral("refused"));
        FAIL() << "answered although not on disk";
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
    }
    EXPECT_EQ(store->manifest(), before);
    EXPECT_EQ(blobFolders().size(), before.clips.size()) << "the refused clip's files are gone";
    EXPECT_TRUE(reports().empty()) << "told to the caller, not in the background";

    fileSystem.clearFaults();
    recordText(*store, QStringLiteral("saved"));
    const StoredManifest expected = store->manifest();
    EXPECT_EQ(expected.clips.size(), before.clips.size() + 1);
    crashAfterSaving(store);
    EXPECT_EQ(openStore()->manifest(), expected);
}

// On a full disk (no file can be written, no space allocated) a removal's line goes into the
// space kept past the journal's end, and its files go once it is on disk; a change that frees
// nothing is refused, leaving that space for the next removal.
TEST_F(BackgroundSavingTest, RemovalOnAFullDiskIsWrittenIntoTheJournalsReserve)
{
    auto store = openWithJournal();
    const QUuid removed = recordText(*store, QStringLiteral("removed")).clip.id();
    const QUuid kept = store->manifest().clips.last().id;

    for (const FileSystemStep step :
         {FileSystemStep::reserveSpace, FileSystemStep::writeData, FileSystemStep::createFolder})
        fileSystem.failAlways(step, ENOSPC);
    EXPECT_THROW(store->setPinned(kept, true), HistoryStoreError);
    const StoredManifest before = store->manifest();
    EXPECT_THROW(recordText(*store, QStringLiteral("new")), HistoryStoreError);
    EXPECT_EQ(store->manifest(), before);

    store->removeClip(removed);
    store->waitUntilSaved();
    EXPECT_FALSE(exists(clipFolder(removed)));
    const StoredManifest expected = store->manifest();
    EXPECT_EQ(expected.clips.size(), before.clips.size() - 1);
    crashAfterSaving(store);
    fileSystem.clearFaults();
    EXPECT_EQ(openStore()->manifest(), expected);
}

// The reserve is there from the first session that journals: in a new history, and in one that
// was only ever written whole (by a version that deleted the journal it folded), a first
// removal on a full disk finds it.
TEST_F(BackgroundSavingTest, FirstRemovalOnAFullDiskFindsTheReserveInAHistoryWithoutAJournal)
{
    const std::pair<const char *, bool> histories[] = {{"new", true}, {"written whole", false}};
    for (const auto &[name, isNew] : histories) {
        SCOPED_TRACE(name);
        fileSystem.clearFaults();
        if (exists(QString()))
            fileSystem.removeItem(rootPath());
        QUuid removed;
        if (!isNew) {
            auto store = openStore();
            recordText(*store, QStringLiteral("kept"));
            removed = recordText(*store, QStringLiteral("removed")).clip.id();
        }
        auto store = openSavingInBackground();
        // A new history's first save is written whole.
        if (isNew)
            removed = recordText(*store, QStringLiteral("removed")).clip.id();
        store->waitUntilSaved();

        for (const FileSystemStep step : {FileSystemStep::reserveSpace, FileSystemStep::writeData,
                                          FileSystemStep::createFolder})
            fileSystem.failAlways(step, ENOSPC);
        store->removeClip(removed);
        const StoredManifest expected = store->manifest();
        EXPECT_FALSE(expected.containsClip(removed));
        crashAfterSaving(store);
        fileSystem.clearFaults();
        EXPECT_EQ(openStore()->manifest(), expected);
        EXPECT_FALSE(exists(clipFolder(removed)));
    }
}

// The space allocated past the journal's end: there after appends and after the journal is
// folded into the manifest, never more than the reserve and a line, kept over a restart, and
// never read as part of the journal.
TEST_F(BackgroundSavingTest, JournalReserveIsKeptBoundedAndOutOfTheLines)
{
    const auto allocatedPastEnd = [&] {
        struct stat status;
        if (::stat(QFile::encodeName(path(journalName)).constData(), &status) != 0)
            return qint64(-1);
        return qint64(status.st_blocks) * 512 - qint64(status.st_size);
    };
    const qint64 reserve = HistoryFileWriter::journalReserveBytes;
    // Allocation goes by blocks, and the file system's own records of the file count too.
    const qint64 block = 16 * 1024;
    auto store = openWithJournal();
    // No fold rewrites the journal under a measurement: the manifest is refused meanwhile, and
    // the end folds the journal in once the disk takes it again.
    fileSystem.failAlways(FileSystemStep::writeData, EIO, primaryName);
    for (int round = 0; round < 40; ++round) {
        recordText(*store, QString(2000, QChar(u'a' + round % 26)) + QString::number(round));
        const qint64 allocated = allocatedPastEnd();
        ASSERT_GE(allocated, reserve - block) << "after append " << round;
        ASSERT_LE(allocated, reserve + block) << "after append " << round;
    }
    fileSystem.clearFaults();
    store->waitUntilSaved();
    store->finishSaving();
    ASSERT_TRUE(exists(journalName)) << "a folded journal goes on as its header";
    EXPECT_EQ(ManifestJournal::read(readFile(journalName)).lineCount(), 0);
    EXPECT_GE(allocatedPastEnd(), reserve - block);
    const StoredManifest expected = store->manifest();
    store.reset();

    store = openSavingInBackground();
    EXPECT_EQ(store->manifest(), expected);
    EXPECT_FALSE(store->latestIssue());
    EXPECT_TRUE(recoveryFolders().isEmpty());
    EXPECT_GE(allocatedPastEnd(), reserve - block) << "kept over a restart";
    recordText(*store, QStringLiteral("after the restart"));
    const StoredManifest later = store->manifest();
    crashAfterSaving(store);
    EXPECT_EQ(openStore()->manifest(), later);
    EXPECT_TRUE(recoveryFolders().isEmpty());
}

// A crash in the middle of an append leaves part of a line: left out, and cut off before the
// next append, which would otherwise join it into one damaged line.
TEST_F(BackgroundSavingTest, LineCutShortByACrashIsCutOffBeforeTheNextAppend)
{
    {
        auto store = openWithJournal();
        crashAfterSaving(store);
    }
    const QByteArray journal = readFile(journalName);
    ASSERT_TRUE(journal.endsWith('\n'));
    const QByteArray lastLine = journal.mid(journal.lastIndexOf('\n', journal.size() - 2) + 1);
    writeFile(journalName, journal + lastLine.left(lastLine.size() / 2));

    auto store = openSavingInBackground();
    EXPECT_EQ(store->manifest().clips.size(), 2);
    recordText(*store, QStringLiteral("third"));
    const StoredManifest expected = store->manifest();
    crashAfterSaving(store);
    ASSERT_TRUE(exists(journalName)) << "the third clip was appended";
    EXPECT_EQ(readSavedHistory(rootPath()), expected);
    auto reopened = openStore();
    EXPECT_EQ(reopened->manifest(), expected);
    EXPECT_TRUE(recoveryFolders().isEmpty());
}

TEST_F(BackgroundSavingTest, DamagedJournalIsSetAsideAndTheManifestOpens)
{
    StoredManifest written;
    {
        auto store = openStore();
        recordText(*store, QStringLiteral("saved whole"));
        written = store->manifest();
    }
    writeFile(journalName, "{\"front\":[{\"id\":\"not a clip\"}]}\n");
    auto store = openStore();
    EXPECT_EQ(store->manifest(), written);
    EXPECT_TRUE(journalHoldsNoChange());
    ASSERT_EQ(recoveryFolders().size(), 1);
    EXPECT_TRUE(
        exists(QStringLiteral("Recovery/") + recoveryFolders().first() + u'/' + journalName));
    ASSERT_TRUE(store->latestIssue());
    EXPECT_TRUE(store->latestIssue()->contains(recoveryFolders().first()));
}

// A journal the manifest has outgrown is never applied again: a deletion lost in a crash or a
// power cut, or refused, would otherwise bring cleared clips back.
TEST_F(BackgroundSavingTest, JournalLeftBesideANewerManifestIsNeverAppliedAgain)
{
    QByteArray staleJournal;
    {
        auto store = openWithJournal();
        staleJournal = readFile(journalName);
        store->clearClips(HistoryClearRange::everything, clock.now());
    }
    ASSERT_TRUE(journalHoldsNoChange()) << "a clean end folds the journal in";
    writeFile(journalName, staleJournal);

    auto reopened = openStore();
    EXPECT_TRUE(reopened->manifest().clips.isEmpty()) << "what was cleared stays cleared";
    EXPECT_TRUE(journalHoldsNoChange());
    EXPECT_TRUE(recoveryFolders().isEmpty()) << "the manifest holds all it held";
    EXPECT_FALSE(reopened->latestIssue());
}

TEST_F(BackgroundSavingTest, JournalThatCannotBeRewrittenAfterAWholeWriteIsNotApplied)
{
    QUuid unpinned;
    StoredManifest expected;
    {
        auto store = openWithJournal();
        unpinned = store->manifest().clips.first().id;
        store->setPinned(unpinned, true);
        store->waitUntilSaved();
        fileSystem.failAlways(FileSystemStep::writeData, EIO, journalName);
        store->setPinned(unpinned, false);
        expected = store->manifest();
    }
    fileSystem.clearFaults();
    ASSERT_TRUE(exists(journalName)) << "the journal that pinned the clip is still there";
    auto reopened = openStore();
    EXPECT_EQ(reopened->manifest(), expected);
    EXPECT_FALSE(reopened->manifest().clips.first().pinned()) << "the unpin stands";
    // The files read the same way by any reader that knows the journal.
    EXPECT_EQ(readSavedHistory(rootPath()), expected);
}

// A journal that belongs to another manifest (one lost and replaced by its older recovery
// copy) is kept aside and said, never applied.
TEST_F(BackgroundSavingTest, JournalOfAnotherManifestIsSetAsideAndSaid)
{
    StoredManifest older;
    {
        auto store = openWithJournal();
        crashAfterSaving(store);
        older = openStore()->manifest();
    }
    QByteArray journal = readFile(journalName);
    journal.replace(JournalHeader{.generation = 1}.encodedLine(),
                    JournalHeader{.generation = 9}.encodedLine());
    ASSERT_NE(journal, readFile(journalName)) << "the journal follows the first generation";
    writeFile(journalName, journal);

    auto reopened = openStore();
    EXPECT_EQ(reopened->manifest().clips.size(), 1) << "only what the manifest holds";
    ASSERT_EQ(recoveryFolders().size(), 1);
    const QString folder = path(QStringLiteral("Recovery/") + recoveryFolders().first());
    EXPECT_TRUE(
        exists(QStringLiteral("Recovery/") + recoveryFolders().first() + u'/' + journalName));
    EXPECT_EQ(reopened->latestIssue(), historyStoreTexts().journalOfAnotherManifest.arg(folder));
    EXPECT_EQ(blobFolders().size(), 2) << "the folder the kept journal names stays";
}

// A journal that held no change (empty, or cut short by a crash before its first line was
// whole) is no journal of another manifest: it goes without a word.
TEST_F(BackgroundSavingTest, JournalThatHeldNoChangeGoesWithoutAWord)
{
    StoredManifest saved;
    {
        auto store = openStore();
        recordText(*store, QStringLiteral("saved whole"));
        saved = store->manifest();
    }
    ASSERT_EQ(StoredManifest::decode(readFile(primaryName)).generation, 1);
    const QByteArray header = JournalHeader{.generation = 1}.encodedLine();
    const struct {
        const char *name;
        QByteArray journal;
    } journals[] = {
        {"empty", ""},
        {"header cut short", header.left(header.size() / 2)},
        {"header without its newline", header.chopped(1)},
        {"header of another manifest alone", JournalHeader{.generation = 9}.encodedLine()},
        {"header and a change cut short", header + "{\"changed\":[],\"fro"},
    };
    for (const auto &journal : journals) {
        SCOPED_TRACE(journal.name);
        writeFile(journalName, journal.journal);
        const auto store = openStore();
        EXPECT_EQ(store->manifest(), saved);
        EXPECT_EQ(store->latestIssue(), std::nullopt);
        EXPECT_TRUE(recoveryFolders().isEmpty());
        EXPECT_TRUE(journalHoldsNoChange());
    }
}

// One changed letter anywhere in a journal's line (in a clip's id or stored path among them)
// makes the line unreadable, its clip unsafe, or changes nothing that matters; whichever, no
// folder of a clip that a kept record names is deleted, at this start or the next.
TEST_F(BackgroundSavingTest, ChangedLetterInAJournalLineDeletesNoFolderItNames)
{
    {
        auto store = openWithJournal();
        crashAfterSaving(store);
    }
    const QStringList named = blobFolders();
    ASSERT_EQ(named.size(), 2) << "one clip in the manifest, one in the journal";
    const QByteArray manifest = readFile(primaryName);
    const QByteArray copy = readFile(copyName);
    const QByteArray journal = readFile(journalName);
    const qsizetype line = journal.indexOf('\n') + 1;
    ASSERT_TRUE(journal.mid(line).contains(named[0].toLatin1()) ||
                journal.mid(line).contains(named[1].toLatin1()));
    // Another letter of the same kind: a hexadecimal digit stays one, so an id stays an id.
    const auto changed = [](char letter) {
        if (letter == '9' || letter == 'F' || letter == 'f' || letter == 'z' || letter == 'Z')
            return char(letter - 1);
        return std::isalnum(static_cast<unsigned char>(letter)) ? char(letter + 1) : 'x';
    };
    // Every byte of the members that name a clip or a file, and every seventh byte besides.
    const auto member = [&](QByteArrayView key) {
        const qsizetype start = journal.indexOf(key, line);
        return std::pair{start, journal.indexOf('"', start + key.size() + 1) + 1};
    };
    const std::pair<qsizetype, qsizetype> naming[] = {member("\"id\":\""),
                                                      member("\"relativePath\":\"")};
    for (qsizetype at = line; at < journal.size() - 1; ++at) {
        if (std::none_of(
                std::begin(naming), std::end(naming),
                [&](const auto &range) { return at >= range.first && at < range.second; }) &&
            (at - line) % 7 != 0)
            continue;
        SCOPED_TRACE(journal.mid(at, 40).toStdString());
        if (exists(QStringLiteral("Recovery")))
            fileSystem.removeItem(path(QStringLiteral("Recovery")));
        writeFile(primaryName, manifest);
        writeFile(copyName, copy);
        QByteArray damaged = journal;
        damaged[at] = changed(damaged[at]);
        writeFile(journalName, damaged);
        for (int start = 0; start < 2; ++start)
            openStore();
        ASSERT_EQ(blobFolders(), named) << "byte " << at - line;
    }
}

// One damaged byte anywhere in the last line keeps every line before it, and the files of every
// clip the journal names.
TEST_F(BackgroundSavingTest, DamagedLineKeepsEveryIntactLineBeforeIt)
{
    QStringList titlesSaved;
    {
        auto store = openWithJournal();
        for (int number = 1; number <= 10; ++number) {
            recordText(*store, QStringLiteral("copy %1").arg(number));
            store->waitUntilSaved();
        }
        for (const StoredClip &clip : store->manifest().clips)
            titlesSaved.append(clip.title);
        crashAfterSaving(store);
    }
    const QByteArray manifest = readFile(primaryName);
    const QByteArray journal = readFile(journalName);
    const qsizetype lastLine = journal.lastIndexOf('\n', journal.size() - 2) + 1;
    const QStringList intact = titlesSaved.mid(1);
    for (qsizetype at = lastLine; at < journal.size() - 1; ++at) {
        SCOPED_TRACE(at - lastLine);
        if (exists(QStringLiteral("Recovery")))
            fileSystem.removeItem(path(QStringLiteral("Recovery")));
        writeFile(primaryName, manifest);
        QByteArray damaged = journal;
        damaged[at] = damaged[at] == '\x01' ? '\x02' : '\x01';
        writeFile(journalName, damaged);
        QStringList listed;
        {
            auto store = openStore();
            for (const StoredClip &clip : store->manifest().clips)
                listed.append(clip.title);
            ASSERT_EQ(listed, intact) << "the nine intact changes are applied";
            ASSERT_EQ(recoveryFolders().size(), 1);
            const QString folder = QStringLiteral("Recovery/") + recoveryFolders().first();
            EXPECT_EQ(readFile(folder + u'/' + journalName), damaged) << "kept whole";
            EXPECT_EQ(
                store->latestIssue(),
                historyStoreTexts().journalPartlyUnreadable.arg(9 + 1).arg(1).arg(path(folder)));
        }
        // The damaged journal is kept aside and the journal goes on from its intact lines.
        auto again = openStore();
        EXPECT_EQ(again->manifest().clips.size(), intact.size());
        EXPECT_EQ(recoveryFolders().size(), 1);
        if (testing::Test::HasFailure())
            break;
    }
}

// A disk that keeps refusing the metadata: each change is refused as it is made, the end loses
// nothing (there is nothing unsaved to lose), and the files hold the history as last saved.
TEST_F(BackgroundSavingTest, ChangeTheDiskRefusesIsNeverAnswered)
{
    auto store = openWithJournal();
    const StoredManifest lastSaved = store->manifest();
    // The metadata cannot be written; the clip's own files can.
    fileSystem.failAlways(FileSystemStep::appendToFile, ENOSPC);
    fileSystem.failAlways(FileSystemStep::writeData, ENOSPC, QStringLiteral("History."));
    EXPECT_THROW(recordText(*store, QStringLiteral("not on disk")), HistoryStoreError);
    EXPECT_THROW(store->setPinned(lastSaved.clips.first().id, true), HistoryStoreError);
    EXPECT_EQ(store->manifest(), lastSaved);
    store->finishSaving();
    store.reset();
    fileSystem.clearFaults();
    EXPECT_EQ(openStore()->manifest(), lastSaved);
}

// A rewrite of a quiet history that fails keeps the journal, which holds everything, and is
// said: as what it is (every change is saved), in plain words, never as a change that failed
// nor with the history's own file names.
TEST_F(BackgroundSavingTest, FailedQuietRewriteIsReportedAndKeepsTheJournal)
{
    for (const auto &[error, text] :
         {std::pair{ENOSPC, historyStoreTexts().tidyingFailedDiskFull},
          std::pair{EIO, historyStoreTexts().tidyingFailed + u"Input/output error."_qs}}) {
        auto store = openWithJournal();
        const StoredManifest expected = store->manifest();
        const std::size_t reportsBefore = reports().size();
        fileSystem.failAlways(FileSystemStep::writeData, error, primaryName);
        QElapsedTimer timer;
        timer.start();
        while (reports().size() == reportsBefore && timer.elapsed() < 60'000)
            QThread::msleep(20);
        ASSERT_GT(reports().size(), reportsBefore);
        EXPECT_EQ(*reports().back(), text);
        EXPECT_TRUE(exists(journalName));
        store->finishSaving();
        store.reset();
        fileSystem.clearFaults();
        EXPECT_EQ(openStore()->manifest(), expected);
    }
}

// The disk full at each step of a save, an append and a whole write alike, from the first call of
// that step on or from a later one, with the dropped clips' folders waiting to free space: a
// change is refused, or it is on disk when it returns, and what a crash right after leaves opens
// as the history the store holds, every clip with its files.
TEST_F(BackgroundSavingTest, FullDiskAtEachStepNeverReportsASaveThatIsNotOnDisk)
{
    const FileSystemStep steps[] = {
        FileSystemStep::writeData,    FileSystemStep::syncFile,   FileSystemStep::renameIntoPlace,
        FileSystemStep::appendToFile, FileSystemStep::appendData, FileSystemStep::syncFolderEntries,
        FileSystemStep::createFolder, FileSystemStep::moveItem,
    };
    const QString large(70 * 1024, u'x');
    int refusedSaves = 0;
    for (const FileSystemStep step : steps) {
        for (int skipped = 0; skipped < 4; ++skipped) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << " after " << skipped);
            fileSystem.clearFaults();
            if (exists(QString()))
                fileSystem.removeItem(rootPath());
            auto store = openWithJournal();
            std::vector<StoredManifest> histories{store->manifest()};
            fileSystem.inject({.step = step,
                               .errorNumber = ENOSPC,
                               .pathContaining = {},
                               .skipMatchingCalls = skipped,
                               .everyCall = true});
            for (const QString &text : {QStringLiteral("small"), large}) {
                clock.advance(1);
                const StoredManifest before = store->manifest();
                try {
                    store->record(storagetest::textItem(text, clock.now()), {.maximumItemCount = 2},
                                  storagetest::largeLimit, storagetest::largeLimit);
                } catch (const std::exception &) {
                    ++refusedSaves;
                    EXPECT_EQ(store->manifest(), before) << "a refused change changed nothing";
                }
                histories.push_back(store->manifest());
            }
            crashAfterSaving(store);
            fileSystem.clearFaults();

            auto reopened = openStore();
            EXPECT_EQ(reopened->manifest(), histories.back()) << "what the store held is on disk";
            // A clip the limits dropped may have lost its files to free space for a save that
            // then still failed (it is then listed as a clip whose files went missing); every
            // clip still in the history has its files.
            for (const StoredClip &clip : reopened->manifest().clips) {
                if (!histories.back().containsClip(clip.id))
                    continue;
                for (const StoredPayloadItem &item : clip.items) {
                    for (const StoredRepresentation &representation : item.representations)
                        EXPECT_TRUE(exists(representation.relativePath.toString()))
                            << "a clip without its files";
                }
            }
            reopened.reset();
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(refusedSaves, 0) << "the full disk refused saves";
}

} // namespace
} // namespace pellora
