// The view model's first state, its change signals (every assignment announces, also an equal
// value), the observers of the search text and filters, and the sync state read at start-up.
#include "viewmodel/ViewModelFixture.h"

#include "platform/permissions/InMemoryPermissionProvider.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelStateTest : public ViewModelTest {};

TEST_F(ViewModelStateTest, StartsWithTheFirstValues)
{
    // Start-up reads the permissions and, trusted without the right to post keys, asks for
    // it once; refused, the report stands.
    permissions = {true, false, true};
    postEventAccessAnswer = false;
    ViewModel &model = makeViewModel();
    EXPECT_EQ(postEventAccessRequests, 1);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(model.visibleClips().isEmpty());
    EXPECT_TRUE(model.searchQuery().isEmpty());
    EXPECT_EQ(model.searchFilters(), ClipboardSearchFilters());
    EXPECT_FALSE(model.pickerSessionID().isNull());
    EXPECT_TRUE(model.pickerSearchEnabled());
    EXPECT_FALSE(model.isActionMenuPresented());
    EXPECT_FALSE(model.isPreviewPresented());
    EXPECT_FALSE(model.editingClip());
    EXPECT_EQ(model.selectedActionIndex(), 0);
    EXPECT_EQ(model.selectedClipIndex(), 0);
    EXPECT_TRUE(model.topAppId().isEmpty());
    EXPECT_EQ(model.permissionSnapshot(), (PelloraPermissionSnapshot{true, false, true}));
    EXPECT_FALSE(model.allowsPickerCopyOnlyMode());
    EXPECT_FALSE(model.persistenceError());
    EXPECT_FALSE(model.requestedGlobalShortcut());
    EXPECT_EQ(model.pasteQueue(), PasteQueueState());
    EXPECT_TRUE(model.imageAnalysisInProgress().isEmpty());
    EXPECT_TRUE(model.imageAnalysisErrors().isEmpty());
    EXPECT_FALSE(model.backupImportPlan());
    EXPECT_FALSE(model.isBackupOperationInProgress());
    EXPECT_EQ(model.backupService().maximumArchiveBytes, 1'500'000'000);
    EXPECT_EQ(model.backupService().maximumRepresentationBytes, 104'857'600);
    EXPECT_EQ(ViewModel::storedClipsKey, u"storedClips");
}

TEST_F(ViewModelStateTest, SyncIsOnOnlyWhenTheTransportIsProvisioned)
{
    struct Case {
        bool provisioned;
        std::optional<bool> stored;
        bool enabled;
        const char *status;
    };
    const Case cases[] = {
        {false, true, false, "Not available on this system"},
        {false, std::nullopt, false, "Not available on this system"},
        {true, true, true, "Available but off"},
        {true, false, false, "Available but off"},
        {true, std::nullopt, false, "Available but off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.provisioned << " " << c.stored.value_or(-1));
        defaults.remove(u"ecosystem.privateCloudSyncEnabled"_qs);
        if (c.stored)
            defaults.setBool(u"ecosystem.privateCloudSyncEnabled"_qs, *c.stored);
        syncProvisioned = c.provisioned;
        ViewModel &model = makeViewModel();
        EXPECT_EQ(model.privateCloudSyncEnabled(), c.enabled);
        EXPECT_EQ(model.privateCloudSyncStatus(), QLatin1String(c.status));
    }
}

// Every assignment announces itself, also when the value does not change.
TEST_F(ViewModelStateTest, EveryAssignmentSignalsAlsoWithAnEqualValue)
{
    ViewModel &model = makeViewModel();
    struct Case {
        const char *name;
        void (ViewModel::*signal)();
        std::function<void()> assign;
    };
    const ClipboardItem item = textItem(u"x"_qs, clock.now());
    const Case cases[] = {
        {"clips", &ViewModel::clipsChanged, [&] { model.setClips(model.clips()); }},
        {"selectedClipIndex", &ViewModel::selectedClipIndexChanged,
         [&] { model.setSelectedClipIndex(0); }},
        {"isActionMenuPresented", &ViewModel::isActionMenuPresentedChanged,
         [&] { model.setIsActionMenuPresented(false); }},
        {"persistenceError", &ViewModel::persistenceErrorChanged,
         [&] { model.setPersistenceError(std::nullopt); }},
        {"editingClip", &ViewModel::editingClipChanged, [&] { model.setEditingClip(item); }},
        {"topAppId", &ViewModel::topAppIdChanged, [&] { model.setTopAppId(QString()); }},
        {"globalShortcut", &ViewModel::globalShortcutChanged,
         [&] { model.setGlobalShortcut(model.globalShortcut()); }},
        {"pasteQueue", &ViewModel::pasteQueueChanged, [&] { model.setPasteQueue({}); }},
        {"privateCloudSyncStatus", &ViewModel::privateCloudSyncStatusChanged,
         [&] { model.setPrivateCloudSyncStatus(model.privateCloudSyncStatus()); }},
        {"maximumStoredBytes", &ViewModel::maximumStoredBytesChanged,
         [&] { model.setMaximumStoredBytes(model.maximumStoredBytes()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int willChange = 0;
        int changed = 0;
        const QMetaObject::Connection before =
            QObject::connect(&model, &ViewModel::objectWillChange, [&] { ++willChange; });
        const QMetaObject::Connection after =
            QObject::connect(&model, c.signal, [&] {
                EXPECT_GE(willChange, 1) << "announced before it is stored";
                ++changed;
            });
        c.assign();
        c.assign();
        EXPECT_EQ(changed, 2);
        EXPECT_GE(willChange, 2);
        QObject::disconnect(before);
        QObject::disconnect(after);
    }
}

TEST(PermissionClosures, AskTheDesktopAfreshEachTime)
{
    InMemoryPermissionProvider provider;
    const PermissionClosures closures = defaultPermissionClosures(provider);
    provider.trusted = true;
    provider.canPost = false;
    provider.secureInput = true;
    EXPECT_EQ(closures.snapshot(), (PelloraPermissionSnapshot{true, false, true}));
    EXPECT_FALSE(closures.requestPostEventAccess());
    provider.canPost = true;
    EXPECT_TRUE(closures.requestPostEventAccess());
    const int asked = provider.queries;
    closures.request();
    EXPECT_GT(provider.queries, asked);
}

// The search observers -----------------------------------------------------------------------

Event search(const char *action)
{
    return {u"search_used"_qs, {{u"action"_qs, QString::fromUtf8(action)}}};
}

TEST_F(ViewModelStateTest, SearchTextReportsOnlyStartingAndClearing)
{
    ViewModel &model = makeViewModel();
    struct Step {
        const char *text;
        std::vector<Event> events;
    };
    const Step steps[] = {
        {"i", {search("query_started")}},
        {"in", {}},
        {"inv", {}},
        {"in", {}},
        {"", {search("query_cleared")}},
        {"", {}},
        {" ", {search("query_started")}}, // spaces count as text
        {"", {search("query_cleared")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text);
        model.setSearchQuery(QString::fromUtf8(step.text));
        EXPECT_EQ(takeEvents(), step.events);
    }
}

TEST_F(ViewModelStateTest, SettingTheSameSearchTextStillRefreshes)
{
    storeItems({textItem(u"alpha"_qs, clock.now().adding(-2)),
                textItem(u"beta"_qs, clock.now().adding(-1))});
    ViewModel &model = makeViewModel();
    model.setSearchQuery(u"alpha"_qs);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"alpha"}));
    takeEvents();
    // Another item arrives behind the picker's back; the same text shows it.
    storeItems({textItem(u"alpha two"_qs, clock.now())});
    model.setClips(store->listClips());
    int refreshed = 0;
    QObject::connect(&model, &ViewModel::visibleClipsChanged, [&] { ++refreshed; });
    model.setSearchQuery(u"alpha"_qs);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"alpha", "alpha two"}));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelStateTest, AssigningFiltersAlwaysReportsThem)
{
    ViewModel &model = makeViewModel();
    const Event defaultFilters{u"search_used"_qs,
                               {{u"action"_qs, u"filters_changed"_qs},
                                {u"content_filter"_qs, u"all"_qs},
                                {u"source_filter_active"_qs, 0},
                                {u"age_filter"_qs, u"any"_qs},
                                {u"pinned_filter"_qs, u"any"_qs}}};
    model.setSearchFilters({});
    model.setSearchFilters({});
    EXPECT_EQ(takeEvents(), (std::vector<Event>{defaultFilters, defaultFilters}));

    model.setSearchFilters({.kind = ClipboardItem::Kind::richText,
                            .sourceApplicationBundleIdentifier = u"org.kde.kate"_qs,
                            .age = ClipboardAgeFilter::oneWeek,
                            .pinned = ClipboardPinnedFilter::unpinned});
    EXPECT_EQ(takeEvents(), (std::vector<Event>{{u"search_used"_qs,
                                                 {{u"action"_qs, u"filters_changed"_qs},
                                                  {u"content_filter"_qs, u"Rich Text"_qs},
                                                  {u"source_filter_active"_qs, 1},
                                                  {u"age_filter"_qs, u"oneWeek"_qs},
                                                  {u"pinned_filter"_qs, u"unpinned"_qs}}}}));
}

TEST_F(ViewModelStateTest, NothingIsSentWhileAnalyticsIsOff)
{
    ViewModel &model = makeViewModel();
    model.setAnalyticsCollectionEnabled(false);
    model.setSearchQuery(u"x"_qs);
    model.setSearchFilters({});
    model.setStoresFiles(false);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(defaults.boolValue(u"settings.storesFiles"_qs), false);
}

} // namespace
} // namespace pellora::viewmodeltest
