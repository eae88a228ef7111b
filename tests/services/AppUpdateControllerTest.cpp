// The update controller's state machine on the manual clock over a scripted updater: the
// launch check, silent and user checks, the retries while the updater is busy, the callbacks,
// the badge, the texts and the "update_action" events.
#include "services/AppUpdateController.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/ManualClock.h"
#include "platform/updater/RecordingUpdateUserDriver.h"
#include "platform/updater/RecordingUrlOpener.h"
#include "platform/updater/ScriptedUpdater.h"
#include "platform/updater/UpdateFeedTransport.h"
#include "services/AppUpdateTexts.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "services/RecordingAppUpdateHost.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

using Status = AppUpdateController::UpdateStatus;
using Kind = Status::Kind;

const UpdateFeedConfiguration configuredFeed{
    QStringLiteral("https://updates.example.org/pellora/feed.json"),
    QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=")};

AnalyticsParameters action(const char *name)
{
    return {{QStringLiteral("action"), QString::fromLatin1(name)}};
}

AnalyticsParameters checkCompleted(const char *result)
{
    return {{QStringLiteral("action"), QStringLiteral("check_completed")},
            {QStringLiteral("result"), QString::fromLatin1(result)}};
}

AvailableUpdate update(const char *version)
{
    return {QString::fromLatin1(version),
            QUrl(QStringLiteral("https://updates.example.org/pellora/download")),
            {}};
}

class AppUpdateControllerTest : public ::testing::Test {
protected:
    ManualClock clock;
    RecordingAppUpdateHost host;
    RecordingAnalyticsClient client;
    PelloraNetworkActivityMonitor monitor;
    std::vector<PelloraNetworkSurface> reports;
    PelloraAnalytics analytics{client, nullptr, true,
                               [] { return std::optional(QStringLiteral("/analytics.json")); },
                               monitor};
    ScriptedUpdater *updater = nullptr;
    int updatersMade = 0;

    void SetUp() override
    {
        analytics.configureAnalytics(true);
        client.events.clear();
        monitor.setObserver([this](PelloraNetworkSurface surface) { reports.push_back(surface); });
    }

    std::unique_ptr<AppUpdateController> make(bool allowsUpdateChecks = true,
                                              UpdateFeedConfiguration feed = configuredFeed)
    {
        auto factory = [this](UpdaterDelegate &delegate, UpdateUserDriverDelegate &driver) {
            ++updatersMade;
            auto made = std::make_unique<ScriptedUpdater>(delegate, driver);
            updater = made.get();
            return made;
        };
        return std::make_unique<AppUpdateController>(
            allowsUpdateChecks, feed, factory,
            AppUpdateController::Services{host, clock, analytics, monitor});
    }

    // A controller past its launch check, which found `version`.
    std::unique_ptr<AppUpdateController> makeKnowingUpdate(const char *version = "2.0")
    {
        auto controller = make();
        clock.advance(AppUpdateController::launchCheckDelaySeconds);
        updater->finishWithUpdate(update(version));
        client.events.clear();
        reports.clear();
        return controller;
    }

    std::vector<AnalyticsParameters> updateActions() const
    {
        std::vector<AnalyticsParameters> actions;
        for (const auto &event : client.events) {
            EXPECT_EQ(event.name, QStringLiteral("update_action"));
            actions.push_back(event.parameters);
        }
        return actions;
    }
};

TEST_F(AppUpdateControllerTest, FirstSilentCheckRunsTwoSecondsAfterLaunch)
{
    auto controller = make();
    clock.advance(1.999);
    EXPECT_FALSE(controller->hasUpdaterController());
    EXPECT_EQ(controller->status(), Status::idle());

    clock.advance(0.001);
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->silentChecks, 1);
    EXPECT_EQ(updater->userChecks, 0);
    EXPECT_EQ(controller->status(), Status::checking());
    EXPECT_EQ(updateActions(), std::vector{action("background_check")});
    EXPECT_EQ(reports, std::vector{PelloraNetworkSurface::updateCheck});
    EXPECT_EQ(host.activations, 0);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(AppUpdateControllerTest, ChecksThatAreNotAllowedDoNothingAndNeverMakeTheUpdater)
{
    auto controller = make(false);
    clock.advance(10);
    controller->startBackgroundUpdateCheck();
    controller->startUserUpdateCheck();

    EXPECT_FALSE(controller->canStartUpdateCheck());
    EXPECT_EQ(updatersMade, 0);
    EXPECT_TRUE(client.events.empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(host.alerts.empty());
    EXPECT_EQ(controller->status(), Status::idle());
}

TEST_F(AppUpdateControllerTest, MissingFeedAlertsAUserCheckAndSilencesTheOthers)
{
    const std::vector<UpdateFeedConfiguration> unconfigured = {
        {}, {QString(), configuredFeed.publicKey}, {configuredFeed.feedAddress, QString()}};
    for (const UpdateFeedConfiguration &feed : unconfigured) {
        SCOPED_TRACE((feed.feedAddress + u'|' + feed.publicKey).toStdString());
        client.events.clear();
        host.alerts.clear();
        auto controller = make(true, feed);
        clock.advance(AppUpdateController::launchCheckDelaySeconds);
        controller->startBackgroundUpdateCheck();
        EXPECT_TRUE(client.events.empty());

        controller->startUserUpdateCheck();
        EXPECT_FALSE(controller->isUpdateFeedConfigured());
        EXPECT_FALSE(controller->canStartUpdateCheck());
        EXPECT_EQ(updateActions(), std::vector{action("user_check")});
        const RecordingAppUpdateHost::Alert alert{
            QStringLiteral("Update Feed Not Configured"),
            QStringLiteral("Add Pellora's update feed address and public EdDSA key to the build "
                           "configuration before checking for updates."),
            QStringLiteral("OK")};
        EXPECT_EQ(host.alerts, std::vector{alert});
        EXPECT_EQ(controller->status(), Status::idle());
        EXPECT_EQ(controller->statusTitle(), QStringLiteral("Not configured"));
        EXPECT_EQ(controller->statusDetail(),
                  QStringLiteral("Update checks are not configured in this build."));
        EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
        EXPECT_EQ(host.activations, 0);
        EXPECT_EQ(updatersMade, 0);
    }
}

TEST_F(AppUpdateControllerTest, TextsFollowTheStatusAndThePreparation)
{
    struct Expected {
        const char *title;
        const char *detail;
        const char *button;
    };
    auto expectTexts = [](const AppUpdateController &controller, const Expected &expected) {
        EXPECT_EQ(controller.statusTitle(), QString::fromUtf8(expected.title));
        EXPECT_EQ(controller.statusDetail(), QString::fromUtf8(expected.detail));
        EXPECT_EQ(controller.checkButtonTitle(), QString::fromUtf8(expected.button));
    };
    auto controller = make();
    expectTexts(*controller, {"Ready", "Updates are ready to check.", "Check for Updates"});

    clock.advance(2);
    expectTexts(*controller, {"Checking", "Checking for updates...", "Checking..."});

    updater->finishWithUpdate(update("2.0"));
    expectTexts(*controller,
                {"Update available", "Version 2.0 is available.", "Check for Updates"});

    updater->canCheck = false;
    controller->startUserUpdateCheck();
    expectTexts(*controller, {"Update available", "Preparing version 2.0...", "Preparing..."});

    updater->finishWithError(UpdaterError(UpdaterError::Kind::signatureInvalid));
    expectTexts(*controller,
                {"Update check failed", "The update information is not signed with Pellora's key.",
                 "Check for Updates"});

    updater->finishWithNoUpdate();
    expectTexts(*controller, {"Up to date", "Pellora is up to date.", "Check for Updates"});
}

TEST_F(AppUpdateControllerTest, SilentCheckLeavesABusyUpdaterAloneWhateverIsKnown)
{
    for (bool updateKnown : {false, true}) {
        SCOPED_TRACE(updateKnown);
        auto controller = updateKnown ? makeKnowingUpdate() : make();
        const Status before = controller->status();
        controller->updaterController().canCheckForUpdates(); // made, as after launch
        updater->canCheck = false;
        host.activations = 0;
        client.events.clear();

        controller->startBackgroundUpdateCheck();
        clock.advance(10);

        EXPECT_EQ(controller->status(), before);
        EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
        EXPECT_FALSE(controller->hasPendingUserInitiatedUpdate());
        EXPECT_EQ(updater->userChecks, 0);
        EXPECT_EQ(host.activations, 0);
        EXPECT_TRUE(client.events.empty());
    }
}

TEST_F(AppUpdateControllerTest, UserCheckStartsTheVisibleCheckWhenTheUpdaterIsFree)
{
    auto controller = makeKnowingUpdate();
    int preparingChanges = 0;
    QObject::connect(controller.get(), &AppUpdateController::isPreparingUserInitiatedUpdateChanged,
                     [&] { ++preparingChanges; });

    controller->startUserUpdateCheck();

    EXPECT_EQ(updater->userChecks, 1);
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(host.badgeLabel(), QString());
    EXPECT_TRUE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_FALSE(controller->canStartUpdateCheck());
    EXPECT_EQ(preparingChanges, 1);
    EXPECT_EQ(updateActions(), std::vector{action("user_check")});
    EXPECT_EQ(reports, std::vector{PelloraNetworkSurface::updateCheck});
}

TEST_F(AppUpdateControllerTest, UserCheckFailsAtOnceWhenTheUpdaterIsBusyWithoutAKnownUpdate)
{
    auto controller = make();
    clock.advance(2); // the silent check is under way
    updater->canCheck = false;
    client.events.clear();

    controller->startUserUpdateCheck();

    EXPECT_EQ(controller->status(),
              Status::failed(QStringLiteral("The updater is busy. Try again in a moment.")));
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_FALSE(controller->hasPendingUserInitiatedUpdate());
    EXPECT_EQ(updater->userChecks, 0);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
    EXPECT_EQ(updateActions(), std::vector{action("user_check")});
}

TEST_F(AppUpdateControllerTest, BusyUpdaterWithAKnownUpdateIsRetriedTwentyOneTimesThenFails)
{
    auto controller = makeKnowingUpdate();
    updater->canCheck = false;
    controller->startUserUpdateCheck();
    const int queriesBefore = updater->canCheckQueries;

    for (int retry = 1; retry <= 20; ++retry) {
        clock.advance(0.3);
        EXPECT_EQ(updater->canCheckQueries - queriesBefore, retry);
        EXPECT_EQ(controller->pendingUserInitiatedUpdateAttempts(), retry);
        EXPECT_TRUE(controller->isPreparingUserInitiatedUpdate());
    }
    EXPECT_EQ(controller->status().kind(), Kind::available);

    clock.advance(0.3); // the 21st retry, 6.3 s after the first schedule
    EXPECT_EQ(updater->canCheckQueries - queriesBefore, 21);
    EXPECT_EQ(controller->status(),
              Status::failed(
                  QStringLiteral("The update installer is not ready yet. Try again in a moment.")));
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_FALSE(controller->hasPendingUserInitiatedUpdate());
    EXPECT_EQ(controller->pendingUserInitiatedUpdateAttempts(), 0);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
    EXPECT_EQ(updater->userChecks, 0);
    EXPECT_EQ(updateActions(), std::vector{action("user_check")});
}

TEST_F(AppUpdateControllerTest, RetryStartsTheVisibleCheckOnceTheUpdaterIsFree)
{
    auto controller = makeKnowingUpdate();
    updater->canCheck = false;
    controller->startUserUpdateCheck();
    clock.advance(0.3);
    clock.advance(0.3);
    updater->canCheck = true;
    host.activations = 0;

    clock.advance(0.3);

    EXPECT_EQ(updater->userChecks, 1);
    EXPECT_EQ(host.activations, 1);
    EXPECT_TRUE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_FALSE(controller->hasPendingUserInitiatedUpdate());
    EXPECT_EQ(controller->pendingUserInitiatedUpdateAttempts(), 0);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
    EXPECT_EQ(reports, std::vector{PelloraNetworkSurface::updateCheck});
}

TEST_F(AppUpdateControllerTest, EndOfABusyCycleRetriesAtOnce)
{
    auto controller = makeKnowingUpdate();
    updater->canCheck = false;
    controller->startUserUpdateCheck();
    updater->canCheck = true;

    updater->delegate.updaterDidFinishUpdateCycle(std::nullopt);

    EXPECT_EQ(updater->userChecks, 1);
    EXPECT_FALSE(controller->hasPendingUserInitiatedUpdate());
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
    EXPECT_TRUE(controller->isPreparingUserInitiatedUpdate());

    updater->delegate.updaterDidFinishUpdateCycle(std::nullopt);
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_EQ(updater->userChecks, 1);
}

TEST_F(AppUpdateControllerTest, EachNewVersionBadgesOnceAndAsksForAttentionWhileInactive)
{
    auto controller = make();
    clock.advance(2);
    client.events.clear();

    updater->finishWithUpdate(update("2.0"));
    updater->finishWithUpdate(update("2.0"));
    EXPECT_EQ(host.badgeLabels, QStringList{QStringLiteral("1")});
    EXPECT_EQ(host.attentionRequests, 1);
    EXPECT_EQ(controller->notifiedVersion(), QStringLiteral("2.0"));

    host.isActive = true;
    updater->finishWithUpdate(update("2.1"));
    EXPECT_EQ(host.badgeLabels, (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(host.attentionRequests, 1);
    EXPECT_EQ(controller->status(), Status::available(QStringLiteral("2.1")));
    EXPECT_EQ(updateActions(), std::vector(3, checkCompleted("update_available")));
    EXPECT_EQ(host.activations, 0);
}

TEST_F(AppUpdateControllerTest, OutcomesOfACycle)
{
    auto controller = makeKnowingUpdate();
    updater->canCheck = false;
    controller->startUserUpdateCheck(); // preparing, with a retry pending
    client.events.clear();

    updater->finishWithError(UpdaterError(UpdaterError::Kind::noUpdateFound));
    EXPECT_EQ(controller->status(), Status::upToDate());
    EXPECT_EQ(host.badgeLabel(), QString());
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_FALSE(controller->hasPendingUserInitiatedUpdate());
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
    EXPECT_TRUE(client.events.empty());

    updater->finishWithNoUpdate();
    EXPECT_EQ(updateActions(), std::vector{checkCompleted("up_to_date")});

    client.events.clear();
    updater->finishWithError(UpdaterError(UpdaterError::Kind::feedDownloadFailed));
    EXPECT_EQ(controller->status(),
              Status::failed(QStringLiteral("The update information could not be downloaded.")));
    EXPECT_EQ(updateActions(), std::vector{checkCompleted("failed")});
}

TEST_F(AppUpdateControllerTest, WindowsOfTheUpdaterEndThePreparation)
{
    auto controller = makeKnowingUpdate();
    UpdateUserDriverDelegate &driver = updater->userDriverDelegate;
    const auto restartPreparation = [&] {
        controller->startUserUpdateCheck();
        ASSERT_TRUE(controller->isPreparingUserInitiatedUpdate());
        host.activations = 0;
    };

    restartPreparation();
    driver.userDriverWillShowModalAlert();
    EXPECT_EQ(host.activations, 1);
    EXPECT_TRUE(controller->isPreparingUserInitiatedUpdate());
    driver.userDriverDidShowModalAlert();
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());

    restartPreparation();
    driver.userDriverWillHandleShowingUpdate(update("2.0"), UpdateUserState{true});
    EXPECT_EQ(host.activations, 1);
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());

    restartPreparation();
    driver.userDriverDidReceiveUserAttention(update("2.0"));
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());

    restartPreparation();
    driver.userDriverWillFinishUpdateSession();
    EXPECT_FALSE(controller->isPreparingUserInitiatedUpdate());
    EXPECT_EQ(host.activations, 0);
}

TEST_F(AppUpdateControllerTest, UpdateButtonFollowsTheUpdaterUnlessAnUpdateIsKnown)
{
    auto controller = make();
    clock.advance(2);
    updater->canCheck = false;
    EXPECT_FALSE(controller->canStartUpdateCheck());
    updater->canCheck = true;
    EXPECT_TRUE(controller->canStartUpdateCheck());

    updater->finishWithUpdate(update("2.0"));
    updater->canCheck = false;
    EXPECT_TRUE(controller->canStartUpdateCheck());
}

TEST_F(AppUpdateControllerTest, ScheduledWorkEndsWithTheController)
{
    auto controller = makeKnowingUpdate();
    updater->canCheck = false;
    controller->startUserUpdateCheck();
    ASSERT_EQ(clock.pendingTaskCount(), 1u);
    controller.reset();
    EXPECT_EQ(clock.pendingTaskCount(), 0u);

    controller = make();
    ASSERT_EQ(clock.pendingTaskCount(), 1u);
    controller.reset();
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(AppUpdateControllerTest, FeedUpdaterKeepsTheSilentCheckSilentEvenWhenItFails)
{
    // A transport that must never be reached: the key below cannot be used.
    struct UnreachableTransport final : UpdateFeedTransport {
        void fetch(const QUrl &, Completion) override { ADD_FAILURE() << "network used"; }
    } transport;
    RecordingUpdateUserDriver windows;
    RecordingUrlOpener opener;
    AppUpdateController controller(
        true, {configuredFeed.feedAddress, QStringLiteral("AAAA")},
        AppUpdateController::feedUpdaterFactory({configuredFeed.feedAddress, "AAAA"}, transport,
                                                windows, opener),
        AppUpdateController::Services{host, clock, analytics, monitor});

    clock.advance(AppUpdateController::launchCheckDelaySeconds);
    EXPECT_EQ(controller.status(), Status::checking());
    ASSERT_TRUE(
        test::processEventsUntil([&] { return controller.status() != Status::checking(); }));

    EXPECT_EQ(controller.status(), Status::failed(QStringLiteral(
                                       "The update feed address or its public key is not valid.")));
    EXPECT_EQ(windows.windowCount(), 0);
    EXPECT_EQ(host.activations, 0);
    EXPECT_TRUE(opener.openedUrls.empty());
    EXPECT_EQ(updateActions(), (std::vector{action("background_check"), checkCompleted("failed")}));
}

} // namespace
} // namespace pellora
