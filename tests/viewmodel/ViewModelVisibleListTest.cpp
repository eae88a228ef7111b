// The visible list (cut, search, selection by id or position, action index), the history
// limits handed to the store, and the store plumbing: use, notices and failures.
#include "viewmodel/ViewModelFixture.h"

#include "model/SearchRanking.h"
#include "storage/ManifestJournal.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace pellora::viewmodeltest {
namespace {

class ViewModelVisibleListTest : public ViewModelTest {
protected:
    // Two pinned items ("p1", "p2") among five unpinned ones ("u1" newest ... "u5").
    ViewModel &makeWithPinnedAndUnpinned()
    {
        QList<ClipboardItem> items;
        for (int i = 5; i >= 1; --i)
            items.append(textItem(u"u%1"_qs.arg(i), clock.now().adding(-10.0 * i)));
        items.append(textItem(u"p1"_qs, clock.now().adding(-100)));
        items.append(textItem(u"p2"_qs, clock.now().adding(-200)));
        storeItems(items);
        for (const ClipboardItem &item : openStore().listClips()) {
            if (item.title().startsWith(u'p'))
                openStore().setPinned(item.id(), true);
        }
        return makeViewModel();
    }

    QUuid idOf(const QString &title) const
    {
        for (const ClipboardItem &item : viewModel->clips()) {
            if (item.title() == title)
                return item.id();
        }
        return {};
    }
};

TEST_F(ViewModelVisibleListTest, WithoutSearchShowsEveryPinnedItemAndTheFirstUnpinnedOnes)
{
    ViewModel &model = makeWithPinnedAndUnpinned();
    // The store keeps its newest-first order: "p2" and "p1" were recorded last.
    const std::pair<std::int64_t, QStringList> cases[] = {
        {-5, {"p2", "p1", "u1"}},
        {0, {"p2", "p1", "u1"}},
        {1, {"p2", "p1", "u1"}},
        {2, {"p2", "p1", "u1", "u2"}},
        {3, {"p2", "p1", "u1", "u2", "u3"}},
        {20, {"p2", "p1", "u1", "u2", "u3", "u4", "u5"}},
    };
    for (const auto &[count, expected] : cases) {
        model.setVisibleMenuItemCount(count);
        EXPECT_EQ(titles(model.visibleClips()), expected) << count;
    }
}

TEST_F(ViewModelVisibleListTest, ASearchOrAFilterShowsEveryMatch)
{
    ViewModel &model = makeWithPinnedAndUnpinned();
    model.setVisibleMenuItemCount(1);
    model.setSearchQuery(u" "_qs);
    EXPECT_EQ(model.visibleClips().size(), 7);
    model.setSearchQuery(u"u"_qs);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"u1", "u2", "u3", "u4", "u5"}));
    model.setSearchQuery({});
    model.setSearchFilters(pinnedFilter(ClipboardPinnedFilter::unpinned));
    EXPECT_EQ(model.visibleClips().size(), 5);
    model.setSearchFilters({});
    EXPECT_EQ(model.visibleClips().size(), 3);
}

TEST_F(ViewModelVisibleListTest, PinnedMatchesComeFirstInRankedOrder)
{
    ViewModel &model = makeWithPinnedAndUnpinned();
    model.setSearchQuery(u"p1"_qs);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"p1"}));
    model.setSearchQuery(u"1"_qs);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"p1", "u1"}));
}

TEST_F(ViewModelVisibleListTest, SelectsThePreferredItemOrTheFirstRow)
{
    ViewModel &model = makeWithPinnedAndUnpinned();
    model.setVisibleMenuItemCount(3);
    struct Case {
        const char *name;
        ClipboardSearchFilters filters;
        QUuid preferred;
        int index;
    };
    const Case cases[] = {
        {"shown", {}, idOf(u"u2"_qs), 3},
        {"pinned", {}, idOf(u"p1"_qs), 1},
        {"cut from the short list", {}, idOf(u"u5"_qs), 0},
        {"hidden by a filter", pinnedFilter(ClipboardPinnedFilter::pinned), idOf(u"u1"_qs), 0},
        {"unknown", {}, QUuid::createUuid(), 0},
        {"empty list", kindFilter(ClipboardItem::Kind::image), idOf(u"u1"_qs), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setSearchFilters(c.filters);
        model.setSelectedClipIndex(2);
        model.refreshVisibleClips(c.preferred);
        EXPECT_EQ(model.selectedClipIndex(), c.index);
    }
}

TEST_F(ViewModelVisibleListTest, APlainRefreshKeepsThePositionNotTheItem)
{
    ViewModel &model = makeWithPinnedAndUnpinned();
    model.setSelectedClipIndex(4); // "u3"
    model.refreshVisibleClips();
    EXPECT_EQ(model.selectedClip()->title(), u"u3");
    model.setSearchQuery(u"u"_qs); // u1..u5: position 4 is now "u5"
    EXPECT_EQ(model.selectedClipIndex(), 4);
    EXPECT_EQ(model.selectedClip()->title(), u"u5");
    model.setSearchQuery(u"u4"_qs); // one row: clamped to it
    EXPECT_EQ(model.selectedClipIndex(), 0);
}

TEST_F(ViewModelVisibleListTest, ClampsTheActionIndexToTheSelectedItemsActions)
{
    ViewModel &model = makeViewModel();
    const ClipboardItem text = textItem(u"hello"_qs, clock.now());      // ten actions
    const ClipboardItem image = imageItem(u"shot"_qs, clock.now().adding(-1)); // seven
    model.setClips({text, image});
    struct Case {
        const char *name;
        QUuid selected;
        int actionIndex;
        int clamped;
    };
    const Case cases[] = {
        {"inside", text.id(), 2, 2},
        {"last of ten", text.id(), 9, 9},
        {"beyond ten", text.id(), 12, 9},
        {"beyond seven", image.id(), 8, 6},
        {"negative", image.id(), -2, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setSelectedActionIndex(c.actionIndex);
        model.refreshVisibleClips(c.selected);
        EXPECT_EQ(model.selectedActionIndex(), c.clamped);
    }
    model.setSelectedActionIndex(5);
    model.setSearchQuery(u"nothing matches this"_qs);
    EXPECT_EQ(model.selectedClipIndex(), 0);
    EXPECT_EQ(model.selectedActionIndex(), 0);
}

TEST_F(ViewModelVisibleListTest, TypingNarrowsThePreviousMatchesWithTheSameResult)
{
    ViewModel &model = makeWithPinnedAndUnpinned();
    const QString query = u"u3"_qs;
    for (qsizetype length = 1; length <= query.size(); ++length) {
        model.setSearchQuery(query.left(length));
        const QList<ClipboardItem> expected =
            filterAndRank(model.clips(), query.left(length), {}, clock.now());
        EXPECT_EQ(model.visibleClips().size(), expected.size()) << length;
    }
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"u3"}));
}

// History limits ---------------------------------------------------------------------------

TEST_F(ViewModelVisibleListTest, HistoryLimitsFollowTheSettings)
{
    struct Case {
        HistoryRetentionPeriod retention;
        std::int64_t items;
        std::int64_t storage;
        HistoryLimits limits;
    };
    const Case cases[] = {
        {HistoryRetentionPeriod::oneDay, 100, 262144000, {100, 86400, 262144000}},
        {HistoryRetentionPeriod::oneWeek, 10, 1, {10, 604800, 1}},
        {HistoryRetentionPeriod::oneMonth, 1000, 0, {1000, 2592000, std::nullopt}},
        {HistoryRetentionPeriod::oneYear, 5, -1, {5, 31536000, std::nullopt}},
        {HistoryRetentionPeriod::forever, 7, 500, {7, std::nullopt, 500}},
    };
    ViewModel &model = makeViewModel();
    for (const Case &c : cases) {
        model.setRetentionPeriod(c.retention);
        model.setMaximumStoredClips(c.items);
        model.setMaximumHistoryStorageBytes(c.storage);
        EXPECT_EQ(model.historyLimits(), c.limits) << rawValue(c.retention).toStdString();
    }
}

TEST_F(ViewModelVisibleListTest, StartUpAppliesTheLimitsAndShowsTheStoresNotice)
{
    defaults.setInteger(u"settings.maximumStoredClips"_qs, 2);
    storeItems({textItem(u"a"_qs, clock.now().adding(-3)), textItem(u"b"_qs, clock.now().adding(-2)),
                textItem(u"c"_qs, clock.now().adding(-1))});
    ViewModel &model = makeViewModel();
    EXPECT_EQ(titles(model.clips()), (QStringList{"c", "b"}));
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"c", "b"}));
    EXPECT_FALSE(model.persistenceError());
}

TEST_F(ViewModelVisibleListTest, SizeFiguresOfTheHistory)
{
    ViewModel &model = makeViewModel();
    EXPECT_EQ(model.totalStoredBytes(), 0);
    EXPECT_EQ(model.latestClipTitle(), u"None");
    storeItems({textItem(u"12345"_qs, clock.now().adding(-1)), textItem(u"abc"_qs, clock.now())});
    model.applyHistoryLimits();
    EXPECT_EQ(model.latestClipTitle(), u"abc");

    // The storage figure counts what the storage limit beside it counts: the room on disk. A
    // limit of exactly the figure keeps everything; one byte less drops the older clip.
    const SizeOnDisk size(store->blockSize());
    std::int64_t counted = 0;
    for (const StoredClip &clip : store->manifest().clips)
        counted += size.ofClip(clip);
    EXPECT_EQ(model.totalStoredBytes(), counted);
    EXPECT_GE(counted, 8);
    model.setMaximumHistoryStorageBytes(model.totalStoredBytes());
    EXPECT_EQ(store->manifest().clips.size(), 2);
    model.setMaximumHistoryStorageBytes(model.totalStoredBytes() - 1);
    ASSERT_EQ(store->manifest().clips.size(), 1);
    EXPECT_EQ(store->manifest().clips.first().title, u"abc"_qs);
}

// Store plumbing ---------------------------------------------------------------------------

TEST_F(ViewModelVisibleListTest, RecordingUseMarksTheItemUsedNow)
{
    storeItems({textItem(u"a"_qs, clock.now().adding(-60))});
    ViewModel &model = makeViewModel();
    clock.advance(30);
    model.recordClipUse(model.clips().first().id());
    EXPECT_EQ(model.clips().first().lastUsedAt(), clock.now());
    EXPECT_EQ(store->listClips().first().lastUsedAt(), clock.now());
    EXPECT_EQ(model.visibleClips().first().lastUsedAt(), clock.now());
}

TEST_F(ViewModelVisibleListTest, AStoreFailureIsShownAndTheHistoryReloaded)
{
    storeItems({textItem(u"a"_qs, clock.now().adding(-60))});
    ViewModel &model = makeViewModel();
    const QUuid id = model.clips().first().id();
    model.setClips({}); // out of step with the store
    fileSystem.failAlways(FileSystemStep::writeFileAtomically);
    model.recordClipUse(id);
    ASSERT_TRUE(model.persistenceError());
    EXPECT_TRUE(model.persistenceError()->startsWith(
        u"Clipboard history metadata could not be saved: "_qs))
        << model.persistenceError()->toStdString();
    EXPECT_EQ(titles(model.clips()), (QStringList{"a"}));
    EXPECT_FALSE(model.clips().first().lastUsedAt());
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"a"}));

    // Later successes without a notice leave the message: only the user dismisses it.
    fileSystem.clearFaults();
    model.recordClipUse(id);
    EXPECT_TRUE(model.persistenceError());
}

// What the picker shows of the history: the published clips, the visible ones, the selection and
// the pinned section.
struct ShownHistory {
    QList<ClipboardItem> clips;
    QList<ClipboardItem> visible;
    int selectedIndex = 0;
    int selectedActionIndex = 0;
    std::optional<qsizetype> leadingPinned;

    static ShownHistory of(const ViewModel &model)
    {
        return {model.clips(), model.visibleClips(), model.selectedClipIndex(),
                model.selectedActionIndex(), model.visibleClipsLeadingPinnedCount()};
    }
    friend bool operator==(const ShownHistory &, const ShownHistory &) = default;
};

void PrintTo(const ShownHistory &shown, std::ostream *out)
{
    *out << "clips " << titles(shown.clips).join(u',').toStdString() << "; visible "
         << titles(shown.visible).join(u',').toStdString() << "; selected " << shown.selectedIndex
         << "/" << shown.selectedActionIndex << "; pinned first "
         << shown.leadingPinned.value_or(-1);
}

// Each change patches the published clips with what the store reports: what the picker shows
// after it is what listing the history again would show, over a history of pinned clips and
// clips copied twice.
class PatchedHistoryTest : public ViewModelVisibleListTest {
protected:
    void checkEveryChange(bool searching);
};

TEST_F(PatchedHistoryTest, ShortListSavingAtOnce)
{
    checkEveryChange(false);
}

TEST_F(PatchedHistoryTest, SearchSavingInTheBackground)
{
    checkEveryChange(true);
}

void PatchedHistoryTest::checkEveryChange(bool searching)
{
    const QStringList colours = {"red", "green", "blue", "yellow", "black", "white"};
    {
        QList<ClipboardItem> items;
        for (int i = 35; i >= 0; --i)
            items.append(textItem(u"%1 %2"_qs.arg(colours.at(i % 6)).arg(i),
                                  clock.now().adding(-600.0 * i)));
        // Copied again: moved to the front.
        items.append(textItem(u"blue 20"_qs, clock.now().adding(-30)));
        items.append(textItem(u"white 29"_qs, clock.now().adding(-20)));
        items.append(imageItem(u"picture"_qs, clock.now().adding(-10)));
        storeItems(items);
        for (const ClipboardItem &item : openStore().listClips()) {
            if (item.title().endsWith(u'7') || item.title() == u"white 29")
                openStore().setPinned(item.id(), true);
        }
        ViewModel &model = makeViewModel();
        if (searching) {
            store->saveInBackground({});
            model.setSearchQuery(u"e"_qs);
        }
        ASSERT_EQ(model.clips().size(), 37);

        const auto firstClip = [&](auto matches) {
            for (const ClipboardItem &clip : model.clips()) {
                if (matches(clip))
                    return clip;
            }
            ADD_FAILURE() << "no such clip";
            return model.clips().first();
        };
        const struct {
            const char *what;
            std::function<void()> change;
            bool selectsFirst = false;
        } cases[] = {
            {"pin", [&] { model.togglePin(model.clips().at(12)); }},
            {"unpin",
             [&] { model.togglePin(firstClip([](const auto &clip) { return clip.isPinned(); })); }},
            {"use (a paste)", [&] { model.recordClipUse(model.clips().at(20).id()); }},
            {"use the selected clip",
             [&] { model.recordClipUse(model.visibleClipAt(model.selectedClipIndex()).id()); }},
            {"edit title, note and text",
             [&] {
                 model.saveClipEdits(model.clips().at(5), u"renamed"_qs, u"a note"_qs,
                                     u"edited text"_qs);
             }},
            {"save a snippet",
             [&] {
                 model.saveSnippetDefinition(model.clips().at(6),
                                             {u"snippet"_qs, u"folder"_qs, u";k"_qs, u"body"_qs});
             }},
            {"remove the snippet", [&] { model.removeSnippet(clipTitled(u"snippet"_qs)); }},
            {"image analysis",
             [&] {
                 model.applyImageAnalysis({u"seen text"_qs, {}}, clipTitled(u"picture"_qs).id());
             }},
            {"delete from the middle", [&] { model.deleteClip(model.clips().at(15)); }},
            {"delete the last", [&] { model.deleteClip(model.clips().last()); }},
            {"delete the first", [&] { model.deleteClip(model.clips().first()); }},
            {"an intent pins a clip copied again",
             [&] {
                 model.createPinnedClip(model.clips().at(9).title(), u"again"_qs, false,
                                        std::nullopt, std::nullopt);
             }},
            {"the limits drop the oldest", [&] { model.setMaximumStoredClips(18); }},
            {"clear the last hour",
             [&] { model.clearHistory(HistoryClearRange::lastSixtyMinutes); }, true},
            {"clear the unpinned", [&] { model.clearHistory(HistoryClearRange::allUnpinned); },
             true},
        };
        for (const auto &[what, change, selectsFirst] : cases) {
            SCOPED_TRACE(what);
            clock.advance(7);
            model.setSelectedClipIndex(int(std::min<qsizetype>(3, model.visibleClipCount() - 1)));
            const int selected = selectsFirst ? 0 : model.selectedClipIndex();
            const int selectedAction = model.selectedActionIndex();
            change();
            EXPECT_FALSE(model.persistenceError());
            const ShownHistory patched = ShownHistory::of(model);
            store->waitUntilSaved();
            EXPECT_EQ(readSavedHistory(store->rootPath()), store->manifest());
            // What the change did as it was done before the list was patched.
            model.setSelectedClipIndex(selected);
            model.setSelectedActionIndex(selectedAction);
            model.setClips(store->listClips());
            model.refreshVisibleClips();
            EXPECT_EQ(patched, ShownHistory::of(model));
        }
    }
}

// Without a history store ---------------------------------------------------------------------

class ViewModelWithoutStoreTest : public ViewModelTest {
protected:
    // The default history cannot be created: its data folder is a regular file.
    ViewModelWithoutStoreTest()
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        const QString blocked = fileSystem.path(u"not-a-folder"_qs);
        fileSystem.writeFileAtomically(blocked, "x");
        qputenv("XDG_DATA_HOME", blocked.toUtf8());
    }
    ~ViewModelWithoutStoreTest() override { qputenv("XDG_DATA_HOME", m_previous); }

private:
    QByteArray m_previous;
};

TEST_F(ViewModelWithoutStoreTest, EveryHistoryChangeSaysTheStoreIsUnavailable)
{
    ViewModel &model = makeViewModel(false);
    EXPECT_FALSE(model.historyStore());
    ASSERT_TRUE(model.persistenceError());
    EXPECT_TRUE(
        model.persistenceError()->startsWith(u"Clipboard history storage could not be created: "_qs))
        << model.persistenceError()->toStdString();
    EXPECT_TRUE(model.clips().isEmpty());

    model.setPersistenceError(std::nullopt);
    model.applyHistoryLimits();
    model.publishStoreIssue();
    EXPECT_FALSE(model.persistenceError());

    model.recordClipUse(QUuid::createUuid());
    EXPECT_EQ(model.persistenceError(), u"Clipboard history storage is unavailable.");
    model.setPersistenceError(std::nullopt);
    model.applyImageAnalysis({u"text"_qs, {}}, QUuid::createUuid());
    EXPECT_EQ(model.persistenceError(), u"Clipboard history storage is unavailable.");
}

} // namespace
} // namespace pellora::viewmodeltest
