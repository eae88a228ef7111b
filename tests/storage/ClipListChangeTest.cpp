// The change a record reports, applied to the clips listed before it, gives the clips listed
// after it: the caller holding a large history patches it instead of listing it again.
#include "StorageTestSupport.h"

#include "storage/HistoryStoreError.h"
#include "storage/ManifestJournal.h"

#include <gtest/gtest.h>
#include <numeric>

namespace pellora {
namespace {

using storagetest::textItem;

class ClipListChangeTest : public storagetest::StoreTest,
                           public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<ClipboardHistoryStore> openForTest()
    {
        auto store = openStore();
        if (savesInBackground())
            store->saveInBackground({});
        return store;
    }
    bool savesInBackground() const { return GetParam(); }

    // Records the text and checks the reported change against the listing.
    ClipboardHistoryStore::RecordOutcome record(ClipboardHistoryStore &store, const QString &text,
                                                const HistoryLimits &limits)
    {
        clock.advance(1);
        QList<ClipboardItem> listed = store.listClips();
        ClipboardHistoryStore::RecordOutcome outcome = store.record(
            textItem(text, clock.now()), limits, storagetest::largeLimit, storagetest::largeLimit);
        outcome.change.applyTo(listed);
        EXPECT_EQ(listed, store.listClips()) << text.toStdString();
        return outcome;
    }
};

TEST_P(ClipListChangeTest, PatchingTheListedClipsGivesTheNewListing)
{
    auto store = openForTest();
    const HistoryLimits threeUnpinned{.maximumItemCount = 3};
    for (const char *text : {"a", "b", "c", "d"})
        record(*store, QString::fromUtf8(text), threeUnpinned);
    EXPECT_EQ(storagetest::titles(store->listClips()), storagetest::texts({"d", "c", "b"}));

    // A copy again moves the clip from its place; one pinned at the end stays there.
    store->setPinned(store->listClips().last().id(), true);
    const auto again = record(*store, QStringLiteral("c"), threeUnpinned);
    EXPECT_TRUE(again.wasDuplicate);
    EXPECT_EQ(storagetest::titles(store->listClips()), storagetest::texts({"c", "d", "b"}));
    record(*store, QStringLiteral("e"), threeUnpinned);
    // Room for two one-letter texts: the pinned one and the new one.
    const std::int64_t twoTexts =
        2 * SizeOnDisk(store->blockSize()).ofItem(textItem(QStringLiteral("f"), clock.now()));
    record(*store, QStringLiteral("f"), {.maximumItemCount = 3, .maximumTotalBytes = twoTexts});
    EXPECT_EQ(storagetest::titles(store->listClips()), storagetest::texts({"f", "b"}));

    // Refused by the limits: nothing changes, on disk either.
    const StoredManifest before = store->manifest();
    EXPECT_THROW(record(*store, QStringLiteral("g"), {.maximumItemCount = 0}), HistoryStoreError);
    EXPECT_EQ(store->manifest(), before);
    store->waitUntilSaved();
    EXPECT_EQ(readSavedHistory(rootPath()), before);
    EXPECT_EQ(blobFolders().size(), 2);

    // Every other change reports what it did as well.
    using storagetest::listAfter;
    using Store = ClipboardHistoryStore;
    for (const char *text : {"g", "h", "i"})
        record(*store, QString::fromUtf8(text), {});
    const auto idAt = [&](qsizetype index) { return store->listClips().at(index).id(); };
    listAfter(*store, &Store::setPinned, idAt(2), true);
    listAfter(*store, &Store::markUsed, idAt(3), clock.now());
    listAfter(*store, &Store::updateDetails, idAt(0), QStringLiteral("I"), QStringLiteral("note"),
              std::nullopt);
    listAfter(*store, &Store::updateImageAnalysis, idAt(4), QStringLiteral("seen"), QStringList());
    listAfter(*store, &Store::updateSnippet, idAt(1), SnippetDefinition{});
    listAfter(*store, &Store::updateTitleAndSnippet, idAt(1), QStringLiteral("H"), std::nullopt);
    listAfter(*store, &Store::removeClip, idAt(3));
    listAfter(*store, &Store::applyStorageLimits, HistoryLimits{.maximumItemCount = 1},
              clock.now());
    EXPECT_EQ(storagetest::titles(store->listClips()), storagetest::texts({"I", "g", "b"}));
    clock.advance(1000);
    record(*store, QStringLiteral("j"), {});
    listAfter(*store, &Store::clearClips, HistoryClearRange::lastFiveMinutes, clock.now());
    EXPECT_EQ(storagetest::titles(store->listClips()), storagetest::texts({"I", "g", "b"}));
    listAfter(*store, &Store::clearClips, HistoryClearRange::everything, clock.now());
    EXPECT_TRUE(store->listClips().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Saving, ClipListChangeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "InTheBackground" : "AtOnce";
                         });

TEST(ClipListChange, ReplacesAndTakesOutByIdAndIgnoresUnknownOnes)
{
    const Date date = Date::fromSecondsSinceReferenceDate(800000000);
    QList<ClipboardItem> clips;
    for (const char *text : {"a", "b", "c", "d", "e"})
        clips.append(textItem(QString::fromUtf8(text), date));
    const ClipboardItem newB = clips[1].updatingDetails(QStringLiteral("B"), {}, {});
    const ClipboardItem fresh = textItem(QStringLiteral("new"), date);
    ClipListChange change;
    change.removed = {clips[3].id(), clips[0].id(), QUuid::createUuid()};
    change.changed = {newB};
    change.front = {fresh, clips[4]};
    change.removed.append(clips[4].id());
    const QList<ClipboardItem> listed = clips;
    change.applyTo(clips);
    EXPECT_EQ(storagetest::titles(clips), storagetest::texts({"new", "e", "B", "c"}));

    // Places are looked at first; one that does not hold a clip of the change is passed over.
    for (const QList<qsizetype> &places :
         {QList<qsizetype>{1, 3, 0, 4}, QList<qsizetype>{2, 2, -1, 99}}) {
        QList<ClipboardItem> placed = listed;
        change.places = places;
        change.applyTo(placed);
        EXPECT_EQ(placed, clips);
    }
}

// Many positions taken out at once, from either end or both: one pass over the shorter side.
TEST(ClipListChange, TakesOutManyPositionsInOnePass)
{
    QList<int> all(20);
    std::iota(all.begin(), all.end(), 0);
    const QList<QList<qsizetype>> cases = {
        {},
        {0},
        {19},
        {7},
        {0, 1, 2, 5},
        {14, 17, 18, 19},
        {3, 9, 10, 16},
        {0, 19},
        QList<qsizetype>(all.cbegin(), all.cend()),
    };
    for (const QList<qsizetype> &positions : cases) {
        QStringList named;
        for (const qsizetype position : positions)
            named.append(QString::number(position));
        SCOPED_TRACE(named.join(u' ').toStdString());
        QList<int> expected;
        for (const int value : all) {
            if (!positions.contains(value))
                expected.append(value);
        }
        QList<int> list = all;
        removeAtNearerEnd(list, positions);
        EXPECT_EQ(list, expected);
    }
}

} // namespace
} // namespace pellora
