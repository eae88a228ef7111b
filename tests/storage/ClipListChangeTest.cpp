// The change a record reports, applied to the clips listed before it, gives the clips listed
// after it: the caller holding a large history patches it instead of listing it again.
#include "StorageTestSupport.h"

#include "storage/HistoryStoreError.h"
#include "storage/ManifestJournal.h"

#include <gtest/gtest.h>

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
    record(*store, QStringLiteral("f"), {.maximumItemCount = 3, .maximumTotalBytes = 2});
    EXPECT_EQ(storagetest::titles(store->listClips()), storagetest::texts({"f", "b"}));

    // Refused by the limits: nothing changes, on disk either.
    const StoredManifest before = store->manifest();
    EXPECT_THROW(record(*store, QStringLiteral("g"), {.maximumItemCount = 0}), HistoryStoreError);
    EXPECT_EQ(store->manifest(), before);
    store->waitUntilSaved();
    EXPECT_EQ(readSavedHistory(rootPath()), before);
    EXPECT_EQ(blobFolders().size(), 2);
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
    change.applyTo(clips);
    EXPECT_EQ(storagetest::titles(clips), storagetest::texts({"new", "e", "B", "c"}));
}

} // namespace
} // namespace pellora
