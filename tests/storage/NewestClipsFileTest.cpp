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

class NewestClipsTest : public storagetest::StoreTest {
protected:
    static constexpr qsizetype newest = NewestClipsFile::newestCount;

    std::optional<ClipboardHistoryStore::NewestClips> readNewest()
    {
        return ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(rootPath()), fileSystem);
    }

    // A history written whole with more clips than the file keeps, an old one pinned; the
    // store stays open.
    std::unique_ptr<ClipboardHistoryStore> largeHistory()
    {
        {
            std::unique_ptr<ClipboardHistoryStore> store = openStore();
            for (int index = 0; index < newest + 10; ++index)
                ids.append(recordText(*store, QStringLiteral("clip %1").arg(index)).clip.id());
            store->setPinned(ids.at(1), true);
        } // its end folds the journal into a manifest written whole
        return openStore();
    }

    QList<QUuid> ids;
    std::unique_ptr<ClipboardHistoryStore> held;
};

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
    QList<ClipboardItem> expected = listing.first(newest);
    for (const ClipboardItem &item : listing.sliced(newest)) {
        if (item.isPinned())
            expected.append(item);
    }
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

} // namespace
} // namespace pellora
