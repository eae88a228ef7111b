// Start-up: the older history moved into the store, the first-run rule, and the login item.
#include "viewmodel/ViewModelFixture.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelStartUpTest : public ViewModelTest {};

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

} // namespace
} // namespace pellora::viewmodeltest
