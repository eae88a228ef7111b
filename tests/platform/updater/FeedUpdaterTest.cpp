// The Linux updater against a feed served over HTTPS from 127.0.0.1 by the test itself, with
// a throw-away certificate that only this test's transport trusts.
#include "platform/updater/FeedUpdater.h"
#include "FeedSigning.h"
#include "LocalFeedServer.h"
#include "platform/network/qtnetwork/QtNetworkUpdateFeedTransport.h"
#include "platform/updater/RecordingUpdateUserDriver.h"
#include "platform/updater/RecordingUrlOpener.h"
#include "support/EventLoop.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::feedDocument;
using test::FeedSigningKey;
using test::LocalFeedServer;
using test::LoopbackCertificate;

const QString runningVersion = QStringLiteral("1.4.2");

// Both delegates, writing down every callback in order.
class RecordingDelegates final : public UpdaterDelegate, public UpdateUserDriverDelegate {
public:
    QStringList calls;
    std::optional<std::optional<UpdaterError>> cycleEnd; // set once a cycle finished

    void updaterDidFindValidUpdate(const AvailableUpdate &update) override
    {
        calls << QStringLiteral("found ") + update.displayVersion;
    }
    void updaterDidNotFindUpdate() override { calls << QStringLiteral("not found"); }
    void updaterDidFinishUpdateCycle(const std::optional<UpdaterError> &error) override
    {
        calls << (error ? QStringLiteral("finished %1").arg(error->code())
                        : QStringLiteral("finished"));
        cycleEnd = error;
    }
    void userDriverWillShowModalAlert() override { calls << QStringLiteral("will show alert"); }
    void userDriverDidShowModalAlert() override { calls << QStringLiteral("did show alert"); }
    void userDriverWillHandleShowingUpdate(const AvailableUpdate &update,
                                           const UpdateUserState &state) override
    {
        calls << QStringLiteral("will show update %1%2")
                     .arg(update.displayVersion, state.userInitiated ? " (user)" : "");
    }
    void userDriverDidReceiveUserAttention(const AvailableUpdate &update) override
    {
        calls << QStringLiteral("attention ") + update.displayVersion;
    }
    void userDriverWillFinishUpdateSession() override { calls << QStringLiteral("session end"); }
};

class FeedUpdaterTest : public ::testing::Test {
protected:
    static const LoopbackCertificate &sharedCertificate()
    {
        static const LoopbackCertificate made = LoopbackCertificate::generate();
        return made;
    }

    const LoopbackCertificate &certificate = sharedCertificate();
    FeedSigningKey key;
    LocalFeedServer server{certificate};
    QtNetworkUpdateFeedTransport transport{
        QtNetworkUpdateFeedTransport::Options{{certificate.certificate}, 10000, 64 * 1024}};
    RecordingUpdateUserDriver userDriver;
    RecordingUrlOpener urlOpener;
    RecordingDelegates delegates;

    void SetUp() override
    {
        // Straight to 127.0.0.1, whatever proxy the environment names.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    std::unique_ptr<FeedUpdater> updaterFor(const QUrl &feed, UpdateFeedTransport &over)
    {
        return std::make_unique<FeedUpdater>(
            UpdateFeedConfiguration{feed.toString(), key.publicKeyBase64()}, runningVersion,
            FeedUpdater::Parts{over, userDriver, urlOpener}, delegates, delegates);
    }

    // Runs one check to the end of its cycle and returns the callbacks it made.
    QStringList check(bool userInitiated, const QUrl &feed = {})
    {
        auto updater = updaterFor(feed.isEmpty() ? server.feedUrl() : feed, transport);
        return checkWith(*updater, userInitiated);
    }

    QStringList checkWith(FeedUpdater &updater, bool userInitiated)
    {
        delegates.calls.clear();
        delegates.cycleEnd.reset();
        userInitiated ? updater.checkForUpdates() : updater.checkForUpdateInformation();
        EXPECT_FALSE(updater.canCheckForUpdates());
        EXPECT_TRUE(delegates.calls.isEmpty()) << "callbacks from inside the check call";
        EXPECT_TRUE(test::processEventsUntil([&] { return delegates.cycleEnd.has_value(); }, 15));
        EXPECT_TRUE(updater.canCheckForUpdates());
        return delegates.calls;
    }
};

TEST_F(FeedUpdaterTest, SilentCheckReportsTheOutcomeAndShowsNothing)
{
    struct Case {
        QByteArray envelope;
        QStringList calls;
    };
    const FeedSigningKey stranger;
    const Case cases[] = {
        {key.envelope(feedDocument(QStringLiteral("1.10"))), {"found 1.10", "finished"}},
        {key.envelope(feedDocument(QStringLiteral("1.4.2"))), {"not found", "finished 1001"}},
        {key.envelope(feedDocument(QStringLiteral("1.4.2.0"))), {"not found", "finished 1001"}},
        {key.envelope(feedDocument(QStringLiteral("1.3.9"))), {"not found", "finished 1001"}},
        {stranger.envelope(feedDocument(QStringLiteral("9.0"))), {"finished 3001"}},
        {QByteArrayLiteral("\x89PNG garbage that is no feed"), {"finished 3002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.envelope.toStdString());
        server.respond(c.envelope);
        EXPECT_EQ(check(false), c.calls);
    }
    EXPECT_EQ(userDriver.windowCount(), 0);
    EXPECT_TRUE(urlOpener.openedUrls.empty());
    EXPECT_EQ(server.requestCount(), static_cast<int>(std::size(cases)));
}

TEST_F(FeedUpdaterTest, FoundUpdateIsShownAndOffersOnlyItsDownloadPage)
{
    server.respond(key.envelope(feedDocument(QStringLiteral("2.0"))));
    auto updater = updaterFor(server.feedUrl(), transport);
    EXPECT_EQ(checkWith(*updater, true),
              (QStringList{"found 2.0", "will show update 2.0 (user)", "session end", "finished"}));
    ASSERT_EQ(userDriver.updatesShown.size(), 1u);
    const AvailableUpdate shown = userDriver.updatesShown.front();
    EXPECT_EQ(shown.displayVersion, QStringLiteral("2.0"));
    EXPECT_TRUE(urlOpener.openedUrls.empty()) << "nothing opens before the user chooses";

    delegates.calls.clear();
    userDriver.replies.attentionReceived();
    userDriver.replies.chosen(UpdateChoice::openReleaseNotes);
    userDriver.replies.chosen(UpdateChoice::openDownloadPage);
    userDriver.replies.chosen(UpdateChoice::later);
    EXPECT_EQ(delegates.calls, QStringList{"attention 2.0"});
    EXPECT_EQ(urlOpener.openedUrls,
              (std::vector{QUrl(QStringLiteral("https://updates.example.org/pellora/notes")),
                           QUrl(QStringLiteral("https://updates.example.org/pellora/download"))}));

    updater.reset(); // a window that outlives its updater does nothing more
    userDriver.replies.attentionReceived();
    userDriver.replies.chosen(UpdateChoice::openDownloadPage);
    EXPECT_EQ(delegates.calls.size(), 1);
    EXPECT_EQ(urlOpener.openedUrls.size(), 2u);
}

TEST_F(FeedUpdaterTest, UserCheckAlertsWhenThereIsNothingNewerOrTheFeedFails)
{
    server.respond(key.envelope(feedDocument(QStringLiteral("1.0"))));
    EXPECT_EQ(check(true), (QStringList{"not found", "will show alert", "did show alert",
                                        "session end", "finished 1001"}));
    EXPECT_EQ(userDriver.upToDateAlerts, QStringList{runningVersion});

    server.respond(FeedSigningKey().envelope(feedDocument(QStringLiteral("9.0"))));
    EXPECT_EQ(check(true),
              (QStringList{"will show alert", "did show alert", "session end", "finished 3001"}));
    EXPECT_EQ(userDriver.errorAlerts,
              QStringList{"The update information is not signed with Pellora's key."});
    EXPECT_TRUE(userDriver.updatesShown.empty());
}

TEST_F(FeedUpdaterTest, DownloadFailuresEndTheCycleWithTheirError)
{
    server.respond(QByteArrayLiteral("missing"), 404);
    EXPECT_EQ(check(false), QStringList{"finished 2001"});

    EXPECT_EQ(check(false, test::closedLoopbackUrl()), QStringList{"finished 2001"});

    server.respond(QByteArray(70 * 1024, '{'));
    EXPECT_EQ(check(false), QStringList{"finished 2001"});

    // The same server without the test's trust: its certificate is refused.
    QtNetworkUpdateFeedTransport systemTrustOnly;
    server.respond(key.envelope(feedDocument(QStringLiteral("2.0"))));
    const int requestsBefore = server.requestCount();
    auto untrusting = updaterFor(server.feedUrl(), systemTrustOnly);
    EXPECT_EQ(checkWith(*untrusting, false), QStringList{"finished 2001"});
    EXPECT_EQ(server.requestCount(), requestsBefore);
}

TEST_F(FeedUpdaterTest, NothingGoesOnTheNetworkWithoutHttpsAndAUsableKey)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    const QUrl plainUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(plain.serverPort()));
    EXPECT_EQ(check(false, plainUrl), QStringList{"finished 4001"});

    const int requestsBefore = server.requestCount();
    FeedUpdater badKey(UpdateFeedConfiguration{server.feedUrl().toString(), "AAAA"}, runningVersion,
                       FeedUpdater::Parts{transport, userDriver, urlOpener}, delegates, delegates);
    EXPECT_EQ(checkWith(badKey, true),
              (QStringList{"will show alert", "did show alert", "session end", "finished 4001"}));
    EXPECT_EQ(server.requestCount(), requestsBefore);

    bool plainDone = false;
    transport.fetch(plainUrl, [&](FeedFetchResult result) {
        EXPECT_FALSE(result.body);
        plainDone = true;
    });
    EXPECT_TRUE(test::processEventsUntil([&] { return plainDone; }));
    EXPECT_FALSE(plain.hasPendingConnections());
}

TEST_F(FeedUpdaterTest, SecondCheckWhileBusyIsIgnored)
{
    // Counts the requests that reach the transport.
    struct CountingTransport final : UpdateFeedTransport {
        UpdateFeedTransport &inner;
        int fetches = 0;
        explicit CountingTransport(UpdateFeedTransport &inner)
            : inner(inner)
        {
        }
        void fetch(const QUrl &address, Completion done) override
        {
            ++fetches;
            inner.fetch(address, std::move(done));
        }
    } counting(transport);
    server.respond(key.envelope(feedDocument(QStringLiteral("2.0"))));
    auto updater = updaterFor(server.feedUrl(), counting);

    updater->checkForUpdateInformation();
    updater->checkForUpdates();
    updater->checkForUpdateInformation();
    EXPECT_EQ(counting.fetches, 1);
    ASSERT_TRUE(test::processEventsUntil([&] { return delegates.cycleEnd.has_value(); }, 15));
    EXPECT_EQ(delegates.calls, (QStringList{"found 2.0", "finished"}));
    EXPECT_EQ(userDriver.windowCount(), 0);
}

} // namespace
} // namespace pellora
