// The analytics client of this build: its deployment file, and what it would send.
#include "platform/analytics/HttpAnalyticsClient.h"
#include "platform/analytics/RecordingAnalyticsTransport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class HttpAnalyticsClientTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    RecordingAnalyticsTransport transport;
    HttpAnalyticsClient client{transport, QStringLiteral("run-1")};

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
};

TEST_F(HttpAnalyticsClientTest, DeploymentFileIsFoundInTheFirstDataFolderThatHasOne)
{
    const QString second = folder.filePath("second");
    const QString third = folder.filePath("third");
    writeFile("second/pellora/analytics.json", "{}");
    writeFile("third/pellora/analytics.json", "{}");
    EXPECT_EQ(
        HttpAnalyticsClient::findDeploymentConfiguration({folder.filePath("first"), second, third}),
        second + "/pellora/analytics.json");
    EXPECT_EQ(HttpAnalyticsClient::findDeploymentConfiguration({folder.filePath("first")}),
              std::nullopt);
}

TEST_F(HttpAnalyticsClientTest, DataFoldersComeFromXdgDataDirsWithTheStandardDefault)
{
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/opt/share::relative/share:/usr/share");
    EXPECT_EQ(HttpAnalyticsClient::deploymentDataDirectories(),
              QStringList({"/opt/share", "/usr/share"}));
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(HttpAnalyticsClient::deploymentDataDirectories(),
              QStringList({"/usr/local/share", "/usr/share"}));
    if (!saved.isNull())
        qputenv("XDG_DATA_DIRS", saved);
}

TEST_F(HttpAnalyticsClientTest, OnlyAnHttpsEndpointMakesOptions)
{
    const struct {
        QByteArray content;
        bool readable;
    } cases[] = {
        {R"({"endpoint": "https://collector.example/events?key=abc"})", true},
        {R"({"endpoint": "http://collector.example/events"})", false},
        {R"({"endpoint": "file:///etc/passwd"})", false},
        {R"({"endpoint": "https:///no-host"})", false},
        {R"({"endpoint": 42})", false},
        {R"({"other": "https://collector.example"})", false},
        {R"(["https://collector.example"])", false},
        {"not json", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const auto options = client.readOptions(writeFile("analytics.json", c.content));
        EXPECT_EQ(options.has_value(), c.readable);
    }
    EXPECT_EQ(client.readOptions(folder.filePath("missing.json")), std::nullopt);
    QByteArray huge(HttpAnalyticsClient::maximumConfigurationBytes + 1, ' ');
    huge.prepend(R"({"endpoint": "https://collector.example"})");
    EXPECT_EQ(client.readOptions(writeFile("huge.json", huge)), std::nullopt);
}

TEST_F(HttpAnalyticsClientTest, SendsNothingUntilConfiguredAndSwitchedOn)
{
    const AnalyticsClientOptions options{QUrl("https://collector.example/events")};
    client.setCollectionEnabled(true);
    client.logEvent("app_lifecycle", {{"action", "launched"}});
    EXPECT_FALSE(client.hasDefaultConfiguration());
    client.configure(options);
    client.setCollectionEnabled(false);
    client.logEvent("app_lifecycle", {{"action", "launched"}});
    EXPECT_TRUE(transport.requests.empty());

    client.setCollectionEnabled(true);
    client.logEvent("clipboard_capture", {{"result", "stored"}, {"representation_count", 2}});
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].endpoint, options.endpoint);
    EXPECT_EQ(QJsonDocument::fromJson(transport.requests[0].body),
              QJsonDocument::fromJson(R"({"client_id": "run-1", "events": [{"name":
                  "clipboard_capture", "params": {"representation_count": 2,
                  "result": "stored"}}]})"));
}

TEST_F(HttpAnalyticsClientTest, EachRunHasItsOwnRandomClientId)
{
    const HttpAnalyticsClient first(transport);
    const HttpAnalyticsClient second(transport);
    EXPECT_EQ(first.clientId().size(), 36);
    EXPECT_NE(first.clientId(), second.clientId());
}

} // namespace
} // namespace pellora
