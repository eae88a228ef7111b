// The transports the program uses before and after the network module is loaded: a module that
// cannot be loaded fails a request as the network does, and is looked for again on the next.
#include "platform/modules/LoadableModule.h"
#include "platform/network/AnalyticsTransportFromModule.h"
#include "platform/network/UpdateFeedTransportFromModule.h"
#include "support/EventLoop.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <optional>

namespace pellora {
namespace {

const ModuleLoadError missingModule(u"pellora_qt_network.so"_qs, u"it was not found"_qs);

// The outcome of one fetch, once the event loop has delivered it.
std::optional<FeedFetchResult> fetched(UpdateFeedTransport &transport, const QUrl &address)
{
    std::optional<FeedFetchResult> result;
    transport.fetch(address, [&result](FeedFetchResult outcome) { result = std::move(outcome); });
    EXPECT_FALSE(result) << "completed inside fetch()";
    EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 15));
    return result;
}

TEST(TransportsFromModuleTest, AFeedFetchWithoutTheModuleFailsLaterWithTheReason)
{
    int attempts = 0;
    UpdateFeedTransportFromModule transport([&attempts]() -> std::unique_ptr<UpdateFeedTransport> {
        ++attempts;
        throw missingModule;
    });
    const QUrl feed(u"https://127.0.0.1:9/pellora/feed.json"_qs);
    for (int fetch = 1; fetch <= 2; ++fetch) {
        const std::optional<FeedFetchResult> result = fetched(transport, feed);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->body);
        EXPECT_EQ(result->failure.toStdString(),
                  "The module “pellora_qt_network.so” could not be loaded: it was not found");
        EXPECT_EQ(attempts, fetch);
    }
}

// The refusal comes from the transport over Qt Network, so the module was loaded and asked.
TEST(TransportsFromModuleTest, AFeedFetchGoesThroughTheModulesTransport)
{
    UpdateFeedTransportFromModule transport;
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));

    const std::optional<FeedFetchResult> refused =
        fetched(transport, QUrl(u"http://127.0.0.1:%1/feed.json"_qs.arg(plain.serverPort())));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure.toStdString(), "not an https address");
    EXPECT_FALSE(plain.hasPendingConnections());
}

TEST(TransportsFromModuleTest, AnalyticsWithoutTheModuleAreDroppedAndTheModuleAskedForAgain)
{
    int attempts = 0;
    AnalyticsTransportFromModule transport([&attempts]() -> std::unique_ptr<AnalyticsTransport> {
        ++attempts;
        throw missingModule;
    });
    transport.postJson(QUrl(u"https://127.0.0.1:9/events"_qs), R"({"events": []})");
    transport.postJson(QUrl(u"https://127.0.0.1:9/events"_qs), R"({"events": []})");
    EXPECT_EQ(attempts, 2);
}

} // namespace
} // namespace pellora
