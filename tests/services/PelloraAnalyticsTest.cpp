// Opt-in analytics: configuration from the stored choice and the deployment file, what is
// sent and when, the parameter cleaning and the count buckets.
#include "services/PelloraAnalytics.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "services/PelloraNetworkActivityMonitor.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

using Event = RecordingAnalyticsClient::Event;

// Collects the messages of the analytics log category while it lives.
class AnalyticsLogCapture {
public:
    AnalyticsLogCapture()
    {
        s_messages = &messages;
        m_previous = qInstallMessageHandler(&AnalyticsLogCapture::handle);
    }
    ~AnalyticsLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };
    std::vector<Message> messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_messages)
            s_messages->push_back({type, QString::fromLatin1(context.category), text});
    }
    static inline std::vector<Message> *s_messages = nullptr;
    QtMessageHandler m_previous = nullptr;
};

class PelloraAnalyticsTest : public ::testing::Test {
protected:
    RecordingAnalyticsClient client;
    PelloraNetworkActivityMonitor monitor;
    std::vector<PelloraNetworkSurface> reports;
    std::optional<QString> deploymentFile = QStringLiteral("/usr/share/pellora/analytics.json");
    bool permitsConfiguration = true;
    std::unique_ptr<PelloraAnalytics> analytics = make();

    std::unique_ptr<PelloraAnalytics> make()
    {
        monitor.setObserver([this](PelloraNetworkSurface surface) { reports.push_back(surface); });
        return std::make_unique<PelloraAnalytics>(
            client, nullptr, permitsConfiguration, [this] { return deploymentFile; }, monitor);
    }
    static Event launched() { return {"app_lifecycle", {{"action", "launched"}}}; }
    static Event enabled() { return {"privacy_action", {{"action", "analytics_enabled"}}}; }
};

TEST_F(PelloraAnalyticsTest, StartsUnconfiguredAndSendsNothing)
{
    EXPECT_FALSE(analytics->isConfigured());
    EXPECT_FALSE(analytics->isCollectionEnabled());
    analytics->logAnalyticsEvent(AnalyticsEvent::searchUsed, {{"action", "query"}});
    analytics->logErrorEvent("backup", "import");
    EXPECT_TRUE(client.events.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(PelloraAnalyticsTest, LaunchWithConsentConfiguresOnceAndSendsLaunched)
{
    analytics->configureAnalytics(true);
    EXPECT_TRUE(analytics->isConfigured());
    EXPECT_TRUE(analytics->isCollectionEnabled());
    EXPECT_EQ(client.pathsRead, std::vector<QString>{*deploymentFile});
    EXPECT_EQ(client.configuredOptions, client.readableOptions);
    EXPECT_EQ(client.collectionSwitches, std::vector<bool>{true});
    EXPECT_EQ(client.events, std::vector<Event>{launched()});
    EXPECT_EQ(reports, std::vector<PelloraNetworkSurface>{PelloraNetworkSurface::analytics});

    analytics->configureAnalytics(true);
    EXPECT_EQ(client.configureCalls, 1) << "the client is configured at most once";
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(PelloraAnalyticsTest, LaunchWithoutConsentLeavesTheClientUntouched)
{
    analytics->configureAnalytics(false);
    EXPECT_FALSE(analytics->isConfigured());
    EXPECT_TRUE(client.collectionSwitches.empty());
    EXPECT_TRUE(client.pathsRead.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(PelloraAnalyticsTest, ATestRunNeverConfiguresTheClient)
{
    permitsConfiguration = false;
    analytics = make();
    analytics->configureAnalytics(true);
    analytics->setCollectionEnabled(true, true);
    analytics->logAnalyticsEvent(AnalyticsEvent::appLifecycle);
    EXPECT_FALSE(analytics->isConfigured());
    EXPECT_TRUE(analytics->isCollectionEnabled());
    EXPECT_EQ(client.configureCalls, 0);
    EXPECT_TRUE(client.events.empty());
    EXPECT_TRUE(reports.empty());
}

TEST(PelloraAnalyticsRunModeTest, TheApplicationsOwnTestRunFlagDecidesNotTheEnvironment)
{
    // Another platform's test variable means nothing here.
    qputenv("XCTestConfigurationFilePath", "/tmp/x.xctestconfiguration");
    EXPECT_TRUE(PelloraAnalytics::processPermitsConfiguration());
    qunsetenv("XCTestConfigurationFilePath");

    // The shared service may already exist when the run mode is told: it stops all the same.
    PelloraAnalytics &shared = PelloraAnalytics::shared();
    EXPECT_TRUE(shared.permitsConfiguration());
    PelloraAnalytics::setTestRun(true);
    EXPECT_FALSE(PelloraAnalytics::processPermitsConfiguration());
    EXPECT_FALSE(shared.permitsConfiguration());
    shared.setCollectionEnabled(true, true);
    EXPECT_FALSE(shared.isConfigured());
    PelloraAnalytics::setTestRun(false);
    EXPECT_TRUE(PelloraAnalytics::processPermitsConfiguration());
}

TEST_F(PelloraAnalyticsTest, ADeploymentMissingOrUnreadableLogsOncePerAttemptAndStaysOff)
{
    for (const bool fileExists : {false, true}) {
        SCOPED_TRACE(fileExists);
        if (!fileExists)
            deploymentFile.reset();
        else
            client.readableOptions.reset();
        analytics = make();
        AnalyticsLogCapture log;
        analytics->setCollectionEnabled(true, true);
        EXPECT_FALSE(analytics->isCollectionEnabled());
        EXPECT_FALSE(analytics->isConfigured());
        analytics->logAnalyticsEvent(AnalyticsEvent::clipboardAction, {{"action", "copy"}});
        analytics->setCollectionEnabled(true, true);
        ASSERT_EQ(log.messages.size(), 2u);
        for (const auto &message : log.messages) {
            EXPECT_EQ(message.type, QtInfoMsg);
            EXPECT_EQ(message.category, "qen.pellora.Analytics");
            EXPECT_EQ(message.text,
                      "Usage analytics are inactive because configuration is unavailable.");
        }
        EXPECT_TRUE(client.events.empty());
        EXPECT_EQ(client.configureCalls, 0);
    }
}

TEST_F(PelloraAnalyticsTest, AClientConfiguredAlreadyNeedsNoFile)
{
    client.configuredOptions = AnalyticsClientOptions{QUrl("https://already.example")};
    deploymentFile.reset();
    analytics->configureAnalytics(true);
    EXPECT_TRUE(analytics->isConfigured());
    EXPECT_TRUE(client.pathsRead.empty());
    EXPECT_EQ(client.configureCalls, 0);
}

TEST_F(PelloraAnalyticsTest, FirstOptInSendsLaunchedThenEnabledAndOptOutSendsNothing)
{
    analytics->setCollectionEnabled(true, true);
    EXPECT_EQ(client.events, (std::vector<Event>{launched(), enabled()}));
    EXPECT_EQ(client.collectionSwitches, (std::vector<bool>{true, true}));

    analytics->setCollectionEnabled(false, true);
    EXPECT_FALSE(analytics->isCollectionEnabled());
    EXPECT_EQ(client.collectionSwitches.back(), false);
    analytics->logAnalyticsEvent(AnalyticsEvent::historyAction, {{"action", "clear"}});
    EXPECT_EQ(client.events.size(), 2u);

    analytics->setCollectionEnabled(true, false);
    EXPECT_EQ(client.events.size(), 2u) << "no enablement event when it is not asked for";
    analytics->setCollectionEnabled(true, true);
    EXPECT_EQ(client.events.back(), enabled());
    EXPECT_EQ(client.configureCalls, 1);
}

TEST_F(PelloraAnalyticsTest, EventsAreCleanedAndErrorsCarryAreaAndOperation)
{
    analytics->configureAnalytics(true);
    client.events.clear();
    analytics->logAnalyticsEvent(AnalyticsEvent::clipboardCapture,
                                 {{"result", "stored"},
                                  {"representation_count", analyticsCountBucket(3)},
                                  {"has_text", true},
                                  {"copied_at", QDateTime::currentDateTimeUtc()}});
    analytics->logErrorEvent("clipboard", "capture");
    EXPECT_EQ(client.events,
              (std::vector<Event>{
                  {"clipboard_capture",
                   {{"result", "stored"}, {"representation_count", "2_5"}, {"has_text", 1}}},
                  {"error_occurred", {{"area", "clipboard"}, {"operation", "capture"}}}}));
}

TEST(AnalyticsEventTest, NineteenNamesInTheirOrder)
{
    const QStringList expected{
        "app_lifecycle",        "picker_session",    "clipboard_capture",  "clipboard_action",
        "search_used",          "history_action",    "privacy_action",     "setting_changed",
        "onboarding_completed", "ocr_analysis",      "paste_queue_action", "snippet_action",
        "backup_action",        "cloud_sync_action", "permission_action",  "shortcut_action",
        "app_intent",           "update_action",     "error_occurred"};
    QStringList names;
    for (const AnalyticsEvent event : allAnalyticsEvents()) {
        names.push_back(analyticsEventName(event));
        EXPECT_EQ(analyticsEventFromName(names.back()), event);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(analyticsEventFromName(u"updateCheck"), std::nullopt);
}

TEST(StoredAnalyticsConsentTest, OnlyAStoredTruthValueCounts)
{
    InMemoryDefaultsStore defaults;
    EXPECT_FALSE(storedAnalyticsConsent(defaults));
    const struct {
        DefaultsValue value;
        bool consent;
    } cases[] = {{DefaultsValue::boolean(true), true},  {DefaultsValue::boolean(false), false},
                 {DefaultsValue::integer(1), true},     {DefaultsValue::integer(0), false},
                 {DefaultsValue::integer(2), false},    {DefaultsValue::real(1.0), true},
                 {DefaultsValue::string("true"), false}};
    for (const auto &c : cases) {
        defaults.setValue("privacy.analyticsCollectionEnabled", c.value);
        EXPECT_EQ(storedAnalyticsConsent(defaults), c.consent);
    }
}

TEST(AnalyticsCountBucketTest, CountsFallIntoTheirBuckets)
{
    const std::pair<qint64, const char *> cases[] = {{-3, "0"},
                                                     {0, "0"},
                                                     {1, "1"},
                                                     {2, "2_5"},
                                                     {5, "2_5"},
                                                     {6, "6_20"},
                                                     {20, "6_20"},
                                                     {21, "21_100"},
                                                     {100, "21_100"},
                                                     {101, "101_plus"},
                                                     {1000000, "101_plus"}};
    for (const auto &[count, bucket] : cases)
        EXPECT_EQ(analyticsCountBucket(count), bucket) << count;
}

TEST(SanitizedAnalyticsParametersTest, KeysTextsTruthValuesAndNumbers)
{
    const QString key40(40, 'k');
    const QString key41(41, 'x');
    // Forty user-perceived characters that take eighty UTF-16 units.
    QString emojiKey;
    for (int i = 0; i < 40; ++i)
        emojiKey += QString::fromUtf8("\xF0\x9F\x93\x8B");
    QString accentedText;
    for (int i = 0; i < 150; ++i)
        accentedText += QString::fromUtf8("e\xCC\x81"); // e + combining acute: one character
    const AnalyticsParameters input{
        {key40, "kept"},
        {key41, "dropped with its key"},
        {emojiKey, 7},
        {"long", QString(150, 'a')},
        {"exact", QString(100, 'b')},
        {"accented", accentedText},
        {"yes", true},
        {"no", false},
        {"ratio", 0.25},
        {"big", qint64(1) << 40},
        {"unsigned", 3u},
        {"date", QDateTime::fromSecsSinceEpoch(0)},
        {"identifier", QUuid::createUuid()},
        {"list", QVariantList{1, 2}},
        {"map", QVariantMap{{"a", 1}}},
        {"bytes", QByteArray("clipboard")},
        {"missing", QVariant()},
    };
    const AnalyticsParameters cleaned = sanitizedAnalyticsParameters(input);
    QString accentedPrefix;
    for (int i = 0; i < 100; ++i)
        accentedPrefix += QString::fromUtf8("e\xCC\x81");
    const AnalyticsParameters expected{
        {key40, "kept"},
        {emojiKey, 7},
        {"long", QString(100, 'a')},
        {"exact", QString(100, 'b')},
        {"accented", accentedPrefix},
        {"yes", 1},
        {"no", 0},
        {"ratio", 0.25},
        {"big", qint64(1) << 40},
        {"unsigned", 3u},
    };
    EXPECT_EQ(cleaned, expected);
    EXPECT_EQ(cleaned.value("yes").typeId(), QMetaType::Int);
    EXPECT_EQ(cleaned.value("ratio").typeId(), QMetaType::Double);
    EXPECT_EQ(cleaned.value("unsigned").typeId(), QMetaType::UInt) << "other numbers unchanged";
}

} // namespace
} // namespace pellora
