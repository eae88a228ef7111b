// The newest clips a start shows before the whole history is read: derived from each manifest
// written whole, with the journal's later changes applied, and never taken when it may not
// match the history on disk.
#include "StorageTestSupport.h"

#include "storage/NewestClipsFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using storagetest::unlimited;
using namespace Qt::StringLiterals;

class NewestClipsTest : public storagetest::StoreTest {
protected:
    static constexpr qsizetype newest = NewestClipsFile::newestCount;

    std::optional<ClipboardHistoryStore::NewestClips> readNewest()
    {
        return ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(rootPath()), fileSystem,
                                                      unlimited(), clock.now());
    }

    // Stores the texts "clip 000" to "clip <count - 1>" of 8 bytes in one save, each copied
    // `apart` seconds after the one before (the last first in the history); notes their ids.
    void storeClips(ClipboardHistoryStore &store, int count, double apart = 1)
    {
        QList<ClipboardItem> items;
        for (int index = 0; index < count; ++index) {
            clock.advance(apart);
            items.prepend(
                storagetest::textItem(u"clip %1"_qs.arg(index, 3, 10, QChar(u'0')), clock.now()));
            ids.append(items.first().id());
        }
        store.importClips(items, storagetest::largeLimit, storagetest::largeLimit);
    }

    // A history written whole with more clips than the file keeps, an old one pinned; the
    // store stays open.
    std::unique_ptr<ClipboardHistoryStore> largeHistory()
    {
        {
            std::unique_ptr<ClipboardHistoryStore> store = openStore();
            storeClips(*store, newest + 10);
            store->setPinned(ids.at(1), true);
        } // its end folds the journal into a manifest written whole
        return openStore();
    }

    QList<QUuid> ids;
    std::unique_ptr<ClipboardHistoryStore> held;
};

// What the file holds of a listing: the newest clips and every pinned one.
QList<ClipboardItem> newestOf(const QList<ClipboardItem> &listing)
{
    QList<ClipboardItem> newest;
    for (qsizetype index = 0; index < listing.size(); ++index) {
        if (index < NewestClipsFile::newestCount || listing.at(index).isPinned())
            newest.append(listing.at(index));
    }
    return newest;
}

// Whether shown is the listing with clips left out, each kept one the same and in its place.
bool isPartOf(const QList<ClipboardItem> &shown, const QList<ClipboardItem> &listing)
{
    qsizetype next = 0;
    for (const ClipboardItem &item : shown) {
        while (next < listing.size() && listing.at(next).id() != item.id())
            ++next;
        if (next == listing.size() || !(listing.at(next) == item))
            return false;
        ++next;
    }
    return true;
}

TEST_F(NewestClipsTest, TheNewestAndEveryPinnedClipAreReadAsOpeningListsThem)
{
    std::unique_ptr<ClipboardHistoryStore> store = largeHistory();
    const QList<ClipboardItem> listing = store->listClips();
    const QList<ClipboardItem> expected = newestOf(listing);
    ASSERT_EQ(expected.size(), newest + 1);
    const std::optional<ClipboardHistoryStore::NewestClips> first = readNewest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->clips, expected);
    EXPECT_EQ(first->clipCount, listing.size());

    // Changes appended to the journal since are applied as opening applies them.
    recordText(*store, QStringLiteral("copied since"));
    store->removeClip(ids.at(newest + 5));
    store->updateDetails(ids.at(newest + 2), QStringLiteral("Renamed"), QStringLiteral("a note"),
                         std::nullopt);
    store->setPinned(ids.at(newest + 1), true);
    const std::optional<ClipboardHistoryStore::NewestClips> read = readNewest();
    ASSERT_TRUE(read);
    const QList<ClipboardItem> *shown = &read->clips;
    const QList<ClipboardItem> whole = store->listClips();
    EXPECT_TRUE(isPartOf(*shown, whole));
    EXPECT_EQ(shown->first(newest - 10), whole.first(newest - 10));
    EXPECT_EQ(shown->first().plainText(), QStringLiteral("copied since"));
    EXPECT_EQ(read->clipCount, whole.size());
}

TEST_F(NewestClipsTest, AFileThatMayNotMatchTheHistoryOnDiskIsPassedOver)
{
    const QString newestPath = path(QStringLiteral("History.newest.json"));
    const struct {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"missing", [&] { QFile::remove(newestPath); }},
        {"cut short",
         [&] {
             const QByteArray bytes = readFile(QStringLiteral("History.newest.json"));
             writeFile(QStringLiteral("History.newest.json"), bytes.first(bytes.size() / 2));
         }},
        {"of an older manifest",
         [&] {
             const QByteArray older = readFile(QStringLiteral("History.newest.json"));
             {
                 std::unique_ptr<ClipboardHistoryStore> store = openStore();
                 recordText(*store, QStringLiteral("newer"));
             }
             writeFile(QStringLiteral("History.newest.json"), older);
         }},
        {"beside the manifest of another write",
         [&] {
             const QByteArray older = readFile(storagetest::primaryName);
             {
                 std::unique_ptr<ClipboardHistoryStore> store = openStore();
                 recordText(*store, QStringLiteral("newer"));
             }
             writeFile(storagetest::primaryName, older);
         }},
        {"without its manifest", [&] { QFile::remove(path(storagetest::primaryName)); }},
        {"beside a damaged journal",
         [&] {
             // The store stays open: its journal is not folded in.
             held = openStore();
             recordText(*held, QStringLiteral("journalled"));
             QFile journal(path(QStringLiteral("History.journal")));
             ASSERT_TRUE(journal.open(QIODevice::Append));
             journal.write("{\"damaged\n");
         }},
    };
    for (const auto &[name, spoil] : cases) {
        SCOPED_TRACE(name);
        held.reset();
        QDir(rootPath()).removeRecursively();
        ids.clear();
        largeHistory().reset();
        ASSERT_TRUE(readNewest()) << "the file is taken before it is spoilt";
        spoil();
        EXPECT_FALSE(readNewest());
    }
}

// A history whose newest clips cannot be read first (written by an earlier version, or beside a
// file that went missing, was cut short or is of an older manifest) has them written by its next
// session that saves in the background, whether it changes anything or not, and ends at once
// or not: the start after it is fast. A history whose file matches is not written at all.
TEST_F(NewestClipsTest, ASessionThatChangesNothingWritesTheNewestClipsItFound)
{
    const QString newestName = u"History.newest.json"_qs;
    const struct {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"written by an earlier version",
         [&] {
             StoredManifest manifest = StoredManifest::decode(readFile(storagetest::primaryName));
             manifest.generation.reset();
             manifest.foldedJournal.reset();
             writeFile(storagetest::primaryName, manifest.encoded());
             writeFile(storagetest::copyName, manifest.encoded());
             QFile::remove(path(newestName));
         }},
        {"missing", [&] { QFile::remove(path(newestName)); }},
        {"cut short",
         [&] {
             const QByteArray bytes = readFile(newestName);
             writeFile(newestName, bytes.first(bytes.size() - 10));
         }},
        {"of an older manifest",
         [&] {
             const QByteArray older = readFile(newestName);
             openStore()->setPinned(ids.at(2), true);
             writeFile(newestName, older);
         }},
    };
    bool waits = false;
    for (const auto &[name, spoil] : cases) {
        // Written while the session goes on, or by its end when it ends first.
        waits = !waits;
        {
            SCOPED_TRACE(std::string(name) + (waits ? ", written meanwhile" : ", ended at once"));
            QDir(rootPath()).removeRecursively();
            ids.clear();
            largeHistory().reset();
            spoil();
            ASSERT_FALSE(readNewest());
            QList<ClipboardItem> listing;
            {
                std::unique_ptr<ClipboardHistoryStore> store = openStore();
                listing = store->listClips();
                store->saveInBackground({});
                if (waits) {
                    store->waitUntilSaved();
                    ASSERT_TRUE(readNewest());
                }
            }
            EXPECT_EQ(openStore()->listClips(), listing);
            const std::optional<ClipboardHistoryStore::NewestClips> shown = readNewest();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->clips, newestOf(listing));
            EXPECT_EQ(shown->clipCount, listing.size());
        }
    }

    const int writesBefore = writes();
    {
        std::unique_ptr<ClipboardHistoryStore> store = openStore();
        store->saveInBackground({});
    }
    EXPECT_EQ(writes(), writesBefore) << "a history whose newest clips match is written again";
}

// Nothing the limits drop when the history opens is shown or answered before: each rule drops of
// the newest clips what it drops of the whole history, and keeps the pinned ones.
TEST_F(NewestClipsTest, WhatTheLimitsDropIsNeverShownFirst)
{
    constexpr double day = 86400;
    // Clips copied a day apart, the oldest pinned, and one among the newest.
    const auto writeHistory = [&] {
        std::unique_ptr<ClipboardHistoryStore> store = openStore();
        storeClips(*store, newest + 10, day);
        store->setPinned(ids.at(0), true);
        store->setPinned(ids.at(100), true);
    };
    // What one clip takes on disk: they are all the same size.
    const std::int64_t clip = SizeOnDisk(openStore()->blockSize())
                                  .ofItem(storagetest::textItem(u"clip 000"_qs, {}));
    const struct {
        const char *name;
        HistoryLimits limits;
        qsizetype kept;
    } cases[] = {
        {"a month", {.maximumAge = 30 * day + 0.5}, 31 + 2},
        {"fifty clips", {.maximumItemCount = 50}, 50 + 2},
        {"room for 40 clips", {.maximumTotalBytes = 40 * clip}, 38 + 2},
        {"all three",
         {.maximumItemCount = 20, .maximumAge = 100 * day, .maximumTotalBytes = 40 * clip},
         20 + 2},
    };
    for (const auto &[name, limits, kept] : cases) {
        SCOPED_TRACE(name);
        QDir(rootPath()).removeRecursively();
        ids.clear();
        writeHistory();
        const std::optional<ClipboardHistoryStore::NewestClips> shown =
            ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(rootPath()), fileSystem,
                                                   limits, clock.now());
        std::unique_ptr<ClipboardHistoryStore> store = openStore();
        store->applyStorageLimits(limits, clock.now());
        const QList<ClipboardItem> opened = store->listClips();
        ASSERT_EQ(opened.size(), kept);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->clips, opened);
        EXPECT_EQ(shown->clipCount, kept);
    }
}

// A change saved in the journal since the manifest was last written whole may pin a clip from
// further back than the newest ones, which the file does not hold: after a crash the first
// picture holds it in its place (the history is read whole first), and never leaves it out.
TEST_F(NewestClipsTest, ClipsPinnedOrRenamedFurtherBackSinceTheLastWholeWriteShowInPlace)
{
    std::unique_ptr<ClipboardHistoryStore> store = largeHistory();
    // The journal is never folded into the manifest: as a crash leaves it.
    fileSystem.failAlways(FileSystemStep::renameIntoPlace, EIO, u"/History.json"_qs);
    store->saveInBackground({});
    const auto firstPicture = [&] {
        const std::optional<ClipboardHistoryStore::NewestClips> shown = readNewest();
        return shown ? shown->clips : store->listClips();
    };
    const auto expectInPlace = [&](const QList<ClipboardItem> &picture,
                                   const QList<ClipboardItem> &whole) {
        EXPECT_TRUE(isPartOf(picture, whole));
        for (const ClipboardItem &clip : whole) {
            if (clip.isPinned()) {
                EXPECT_TRUE(picture.contains(clip)) << clip.title().toStdString();
            }
        }
    };

    // Changes to the clips the file holds are applied to them.
    store->updateDetails(ids.at(1), u"Renamed pinned"_qs, std::nullopt, std::nullopt);
    recordText(*store, u"copied since"_qs);
    ASSERT_TRUE(exists(u"History.journal"_qs));
    ASSERT_TRUE(readNewest());
    expectInPlace(readNewest()->clips, store->listClips());

    store->setPinned(ids.at(3), true);
    store->updateDetails(ids.at(4), u"Renamed"_qs, std::nullopt, std::nullopt);
    store->setPinned(ids.at(4), true);
    expectInPlace(firstPicture(), store->listClips());
    store->updateDetails(ids.at(3), u"Renamed again"_qs, u"a note"_qs, std::nullopt);
    expectInPlace(firstPicture(), store->listClips());

    // The session after the crash writes newest clips that hold them at once, changed or not,
    // not only once it folds the journal.
    const QList<ClipboardItem> whole = store->listClips();
    store.reset();
    fileSystem.clearFaults();
    ASSERT_TRUE(exists(u"History.journal"_qs));
    store = openStore();
    store->saveInBackground({});
    store->waitUntilSaved();
    const std::optional<ClipboardHistoryStore::NewestClips> shown = readNewest();
    ASSERT_TRUE(shown);
    expectInPlace(shown->clips, whole);
}

} // namespace
} // namespace pellora
