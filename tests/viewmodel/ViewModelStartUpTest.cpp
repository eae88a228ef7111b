// Start-up: the older history moved into the store, the first-run rule, the login item, sync
// left on, and the observers.
#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"
#include "storage/NewestClipsFile.h"
#include "support/EventLoop.h"
#include "viewmodel/ScriptedSyncTransport.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelStartUpTest : public ViewModelTest {};

// The default history lives under folder while it exists.
class DataHome {
public:
    explicit DataHome(const QString &folder)
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder.toUtf8());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_previous); }

private:
    QByteArray m_previous;
};

TEST_F(ViewModelStartUpTest, TheOlderHistoryIsMigratedAndItsKeyRemoved)
{
    defaults.setStringArray(ViewModel::storedClipsKey, {u"first"_qs, u"second"_qs});
    ViewModel &model = makeViewModel();
    EXPECT_EQ(titles(model.clips()), (QStringList{"first", "second"}));
    EXPECT_EQ(titles(store->listClips()), (QStringList{"first", "second"}));
    EXPECT_FALSE(defaults.contains(ViewModel::storedClipsKey));
    EXPECT_FALSE(model.persistenceError());
}

TEST_F(ViewModelStartUpTest, AFailedMigrationKeepsTheOlderCopyAndShowsWhatIsStored)
{
    storeItems({textItem(u"already stored"_qs, clock.now())});
    defaults.setBytes(ViewModel::storedClipsKey, "[{\"id\":1}]");
    ViewModel &model = makeViewModel();
    ASSERT_TRUE(model.persistenceError());
    EXPECT_TRUE(model.persistenceError()->startsWith(
        u"Existing clipboard history could not be migrated: "_qs));
    EXPECT_TRUE(defaults.contains(ViewModel::storedClipsKey));
    EXPECT_EQ(titles(model.clips()), (QStringList{"already stored"}));
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"already stored"}));
}

// A start shows the newest clips at once and reads the rest of the history on a thread of its
// own; a change made meanwhile waits for it and is made once, in its place in the whole history.
TEST_F(ViewModelStartUpTest, TheNewestClipsShowAtOnceAndTheWholeHistoryFollows)
{
    const DataHome dataHome(fileSystem.path(u"data"_qs));
    defaults.setInteger(u"settings.maximumStoredClips"_qs, 1000);
    const qsizetype count = NewestClipsFile::newestCount + 20;
    QList<ClipboardItem> whole;
    {
        ClipboardHistoryStore written(ClipboardHistoryStore::defaultRootURL(), fileSystem, clock);
        for (qsizetype index = 0; index < count; ++index) {
            clock.advance(1);
            written.record(textItem(u"clip %1"_qs.arg(index), clock.now()), HistoryLimits{},
                           1 << 30, 1 << 30);
        }
        whole = written.listClips();
    } // written whole as the program's end writes it

    ViewModel &model = makeViewModel(false);
    ASSERT_TRUE(model.isOpeningHistory());
    EXPECT_EQ(model.clips(), whole.first(NewestClipsFile::newestCount));
    EXPECT_EQ(model.clipCount(), count);
    EXPECT_EQ(model.latestClipText(), u"clip %1"_qs.arg(count - 1));

    // The oldest clip is pinned while the rest is still being read: once, and in its place.
    model.togglePin(whole.last());
    EXPECT_FALSE(model.isOpeningHistory());
    ASSERT_EQ(model.clips().size(), count);
    EXPECT_TRUE(model.clips().last().isPinned());
    EXPECT_EQ(titles(model.clips()), titles(whole));
    const QList<ClipboardItem> shown = model.clips();
    deliverPostedEvents();
    EXPECT_EQ(model.clips(), shown);
    viewModel.reset();
    ClipboardHistoryStore reopened(ClipboardHistoryStore::defaultRootURL(), fileSystem, clock);
    EXPECT_EQ(reopened.listClips(), shown);
}

// A large text's search text is left in its file until the whole history is read: a search
// typed meanwhile finds a word deep in its body once the whole history is there, without being
// typed again.
TEST_F(ViewModelStartUpTest, ASearchTypedBeforeTheWholeHistoryFindsAWordDeepInALargeText)
{
    const DataHome dataHome(fileSystem.path(u"data"_qs));
    {
        ClipboardHistoryStore written(ClipboardHistoryStore::defaultRootURL(), fileSystem, clock);
        clock.advance(1);
        const QString body = u"lorem ipsum dolor "_qs.repeated(4000) + u"needle"_qs;
        written.record(ClipboardItem({.id = QUuid::createUuid(),
                                      .createdAt = clock.now(),
                                      .kind = ClipboardItem::Kind::text,
                                      .title = u"Long text"_qs,
                                      .items = {ClipboardPayloadItem({ClipboardRepresentation(
                                          PasteboardType::string, body.toUtf8())})}}),
                       HistoryLimits{}, 1 << 30, 1 << 30);
        clock.advance(1);
        written.record(textItem(u"short"_qs, clock.now()), HistoryLimits{}, 1 << 30, 1 << 30);
    }

    ViewModel &model = makeViewModel(false);
    ASSERT_TRUE(model.isOpeningHistory());
    EXPECT_EQ(titles(model.clips()), (QStringList{u"short"_qs, u"Long text"_qs}));
    model.setSearchQuery(u"needle"_qs);
    ASSERT_TRUE(model.isOpeningHistory());
    EXPECT_TRUE(model.visibleClips().isEmpty());
    ASSERT_TRUE(test::processEventsUntil([&] { return !model.isOpeningHistory(); }, 30));
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{u"Long text"_qs}));
}

// A start after a long time away: what the retention period drops once the history is open is
// neither shown nor answered before, while the rest of the history is still being read.
TEST_F(ViewModelStartUpTest, WhatTheRetentionDropsIsNeitherShownNorAnsweredFirst)
{
    const DataHome dataHome(fileSystem.path(u"data"_qs));
    defaults.setInteger(u"settings.maximumStoredClips"_qs, 1000);
    defaults.setString(u"settings.retentionPeriod"_qs, u"oneMonth"_qs);
    {
        ClipboardHistoryStore written(ClipboardHistoryStore::defaultRootURL(), fileSystem, clock);
        for (qsizetype index = 0; index < NewestClipsFile::newestCount + 20; ++index) {
            clock.advance(1);
            written.record(textItem(u"clip %1"_qs.arg(index), clock.now()), HistoryLimits{},
                           1 << 30, 1 << 30);
        }
        written.setPinned(written.listClips().at(5).id(), true);
    }
    clock.advance(2 * 365 * 86400.0);

    ViewModel &model = makeViewModel(false);
    ASSERT_TRUE(model.isOpeningHistory());
    EXPECT_EQ(titles(model.clips()), (QStringList{u"clip 214"_qs}));
    EXPECT_EQ(model.latestClipText(), u"clip 214"_qs);
    EXPECT_EQ(model.clipCount(), 1);
    ASSERT_TRUE(model.waitForWholeHistory());
    EXPECT_EQ(titles(model.clips()), (QStringList{u"clip 214"_qs}));
}

TEST_F(ViewModelStartUpTest, FirstRunShowsOnboardingUntilItIsCompleted)
{
    defaults.remove(u"onboarding.hasCompleted"_qs);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ViewModel &model = makeViewModel();
        EXPECT_TRUE(model.isOnboardingPresented());
        EXPECT_FALSE(model.hasCompletedOnboarding());
        EXPECT_FALSE(model.isMonitoringEnabled());
        EXPECT_EQ(defaults.boolValue(u"settings.isMonitoringEnabled"_qs), false);
        EXPECT_EQ(takeEvents(), (std::vector<Event>{{u"privacy_action"_qs,
                                                     {{u"action"_qs, u"monitoring_changed"_qs},
                                                      {u"enabled"_qs, 0}}}}));
    }
}

TEST_F(ViewModelStartUpTest, CompletingOnboardingStoresTheChoiceAndEndsTheFirstRun)
{
    for (const bool monitoring : {true, false}) {
        SCOPED_TRACE(monitoring);
        defaults.remove(u"onboarding.hasCompleted"_qs);
        ViewModel &model = makeViewModel();
        takeEvents();
        model.completeOnboarding(monitoring);
        EXPECT_FALSE(model.isOnboardingPresented());
        EXPECT_TRUE(model.hasCompletedOnboarding());
        EXPECT_EQ(model.isMonitoringEnabled(), monitoring);
        EXPECT_EQ(defaults.boolValue(u"onboarding.hasCompleted"_qs), true);
        EXPECT_FALSE(defaults.contains(ViewModel::pendingOnboardingKey));
        const std::vector<Event> events = takeEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), (Event{u"onboarding_completed"_qs,
                                        {{u"monitoring_enabled"_qs, monitoring ? 1 : 0}}}));
        // The next start is not a first run.
        EXPECT_FALSE(makeViewModel().isOnboardingPresented());
    }
}

TEST_F(ViewModelStartUpTest, EarlierUsersCountAsOnboarded)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        bool completed;
    };
    const Case cases[] = {
        {"monitoring stored",
         [this] { defaults.setBool(u"settings.isMonitoringEnabled"_qs, true); }, true},
        {"a history", [this] { storeItems({textItem(u"kept"_qs, clock.now())}); }, true},
        {"stored as not completed",
         [this] { defaults.setBool(u"onboarding.hasCompleted"_qs, false); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewModel.reset();
        openStore().clearClips(HistoryClearRange::everything, clock.now());
        for (const QString &key : defaults.keys())
            defaults.remove(key);
        c.arrange();
        ViewModel &model = makeViewModel();
        EXPECT_FALSE(model.isOnboardingPresented());
        EXPECT_EQ(model.hasCompletedOnboarding(), c.completed);
        EXPECT_TRUE(model.isMonitoringEnabled());
        EXPECT_FALSE(defaults.contains(ViewModel::pendingOnboardingKey));
    }
    // Counting as onboarded does not store the answer.
    EXPECT_EQ(defaults.boolValue(u"onboarding.hasCompleted"_qs), false);
}

TEST_F(ViewModelStartUpTest, ReadsWhetherPelloraStartsAtLogin)
{
    EXPECT_FALSE(makeViewModel().launchAtLoginEnabled());
    loginItem.currentStatus = LoginItemStatus::enabled;
    EXPECT_TRUE(makeViewModel().launchAtLoginEnabled());
}


TEST_F(ViewModelStartUpTest, SyncLeftOnShowsWhatItsStartDid)
{
    auto transport = std::make_shared<ScriptedSyncTransport>();
    syncTransport = transport;
    defaults.setBool(u"ecosystem.privateCloudSyncEnabled"_qs, true);
    ViewModel &started = makeViewModel();
    EXPECT_TRUE(started.privateCloudSyncEnabled());
    EXPECT_EQ(started.privateCloudSyncStatus(), u"Available but off"_qs);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return started.privateCloudSyncStatus() != u"Available but off"_qs; }));
    EXPECT_EQ(started.privateCloudSyncStatus(), u"On — private cloud database"_qs);
    EXPECT_FALSE(started.ecosystemError());

    transport->failure = PrivateCloudSyncError::accountUnavailable(u"offline"_qs);
    ViewModel &failed = makeViewModel();
    ASSERT_TRUE(test::processEventsUntil([&] { return failed.ecosystemError().has_value(); }));
    EXPECT_FALSE(failed.privateCloudSyncEnabled());
    EXPECT_EQ(failed.privateCloudSyncStatus(), u"Available but off"_qs);
    EXPECT_EQ(failed.ecosystemError(), u"Private sync is unavailable: offline"_qs);
    // The choice stays stored: the next start tries again.
    EXPECT_EQ(defaults.boolValue(u"ecosystem.privateCloudSyncEnabled"_qs), true);
}

TEST_F(ViewModelStartUpTest, ObserversPollEverySecondAndFollowActivations)
{
    int snapshots = 0;
    PelloraPermissionSnapshot granted = permissions;
    startsObservers = true;
    ViewModel &model = makeViewModel();
    QObject::connect(&model, &ViewModel::permissionSnapshotChanged, [&] { ++snapshots; });

    // The permission poll: at once (during start-up), then once a second.
    permissions.accessibilityTrusted = false;
    clock.advance(0.999);
    EXPECT_EQ(snapshots, 0);
    clock.advance(0.001);
    EXPECT_EQ(snapshots, 1);
    EXPECT_FALSE(model.permissionSnapshot().accessibilityTrusted);
    permissions = granted;

    // The pause poll clears a pause within a second of its end.
    model.pauseCapture(CapturePauseChoice::fifteenMinutes, clock.now());
    clock.advance(900);
    EXPECT_FALSE(model.pauseUntil());
    EXPECT_FALSE(defaults.contains(u"privacy.pauseUntil"_qs));

    // Another application's activation is remembered; Pellora's own asks for the right to
    // post keys again.
    RunningApplication editor;
    editor.bundleIdentifier = u"org.gnome.TextEditor"_qs;
    runningApplications.bringToFront(runningApplications.launch(editor));
    EXPECT_EQ(model.topAppId(), u"org.gnome.TextEditor"_qs);
    permissions.canPostKeyboardEvents = false;
    const int requestsBefore = postEventAccessRequests;
    runningApplications.bringToFront(runningApplications.currentApplication());
    EXPECT_EQ(model.topAppId(), u"org.gnome.TextEditor"_qs);
    EXPECT_GT(postEventAccessRequests, requestsBefore);

    // The shell's change notice is captured.
    runningApplications.bringToFront(std::nullopt);
    pasteboard.copyStringFromOtherApplication(u"copied"_qs);
    model.pasteboardDidChangeNotification();
    model.waitForCapture();
    EXPECT_EQ(titles(model.clips()), (QStringList{"copied"}));

    // Gone: nothing is left scheduled.
    viewModel.reset();
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(ViewModelStartUpTest, WithoutObserversNothingIsCapturedOrPolled)
{
    ViewModel &model = makeViewModel();
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
    pasteboard.copyStringFromOtherApplication(u"copied"_qs);
    model.pasteboardDidChangeNotification();
    model.waitForCapture();
    EXPECT_TRUE(model.clips().isEmpty());
    RunningApplication editor;
    editor.bundleIdentifier = u"org.gnome.TextEditor"_qs;
    runningApplications.bringToFront(runningApplications.launch(editor));
    EXPECT_TRUE(model.topAppId().isEmpty());
}

} // namespace
} // namespace pellora::viewmodeltest
