#include "services/PelloraAnalytics.h"

#include "platform/analytics/HttpAnalyticsClient.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/network/AnalyticsTransportFromModule.h"
#include "platform/text/Text.h"
#include "services/PelloraNetworkActivityMonitor.h"

namespace pellora {

Q_LOGGING_CATEGORY(pelloraAnalyticsLog, "qen.pellora.Analytics")

namespace {
constexpr qsizetype maximumKeyLength = 40;
constexpr qsizetype maximumTextLength = 100;

// Set once by the application entry, on the main thread, before anything sends.
bool processIsTestRun = false;
PelloraAnalytics *sharedInstance = nullptr;
} // namespace

const QString PelloraAnalytics::consentKey = QStringLiteral("privacy.analyticsCollectionEnabled");
const QString PelloraAnalytics::unavailableMessage =
    QStringLiteral("Usage analytics are inactive because configuration is unavailable.");

PelloraAnalytics::PelloraAnalytics(AnalyticsClient &client,
                                   std::unique_ptr<PelloraAnalyticsBackend> backend,
                                   bool permitsConfiguration,
                                   ConfigurationLocator locateConfiguration,
                                   PelloraNetworkActivityMonitor &monitor)
    : m_client(client)
    , m_backend(backend ? std::move(backend)
                        : std::make_unique<FirebasePelloraAnalyticsBackend>(client))
    , m_permitsConfiguration(permitsConfiguration)
    , m_locateConfiguration(std::move(locateConfiguration))
    , m_monitor(monitor)
{
}

PelloraAnalytics::~PelloraAnalytics() = default;

PelloraAnalytics &PelloraAnalytics::shared()
{
    // Lives until the process ends, like the clients it holds.
    static auto *transport = new AnalyticsTransportFromModule;
    static auto *client = new HttpAnalyticsClient(*transport);
    static auto *analytics = sharedInstance = new PelloraAnalytics(
        *client, nullptr, processPermitsConfiguration(),
        [] { return HttpAnalyticsClient::findDeploymentConfiguration(); },
        PelloraNetworkActivityMonitor::shared());
    return *analytics;
}

void PelloraAnalytics::setTestRun(bool isTestRun)
{
    processIsTestRun = isTestRun;
    if (isTestRun && sharedInstance)
        sharedInstance->forbidConfiguration();
}

bool PelloraAnalytics::processPermitsConfiguration()
{
    return !processIsTestRun;
}

void PelloraAnalytics::forbidConfiguration()
{
    m_permitsConfiguration = false;
    if (m_isConfigured && m_isCollectionEnabled)
        m_client.setCollectionEnabled(false);
    m_isCollectionEnabled = false;
}

void PelloraAnalytics::configureAnalytics(bool enabled)
{
    m_isCollectionEnabled = enabled;
    if (!enabled || !m_permitsConfiguration)
        return;
    if (!m_isConfigured && !configureAnalyticsSdkIfAvailable()) {
        qCInfo(pelloraAnalyticsLog).noquote() << unavailableMessage;
        m_isCollectionEnabled = false;
        return;
    }
    m_isConfigured = true;
    m_isCollectionEnabled = true;
    m_client.setCollectionEnabled(true);
    logAnalyticsEvent(AnalyticsEvent::appLifecycle, {{QStringLiteral("action"), "launched"}});
}

bool PelloraAnalytics::configureAnalyticsSdkIfAvailable()
{
    m_monitor.reportNetworkActivity(PelloraNetworkSurface::analytics);
    if (m_client.hasDefaultConfiguration())
        return true;
    const std::optional<QString> path =
        m_locateConfiguration ? m_locateConfiguration() : std::nullopt;
    if (!path)
        return false;
    const std::optional<AnalyticsClientOptions> options = m_client.readOptions(*path);
    if (!options)
        return false;
    m_client.configure(*options);
    return true;
}

void PelloraAnalytics::setCollectionEnabled(bool enabled, bool logsEnablement)
{
    m_isCollectionEnabled = enabled;
    if (enabled && !m_isConfigured)
        configureAnalytics(true);
    if (!m_isConfigured)
        return;
    m_client.setCollectionEnabled(enabled);
    if (enabled && logsEnablement)
        logAnalyticsEvent(AnalyticsEvent::privacyAction,
                          {{QStringLiteral("action"), "analytics_enabled"}});
}

void PelloraAnalytics::logAnalyticsEvent(AnalyticsEvent event,
                                         const AnalyticsParameters &parameters)
{
    if (!m_isConfigured || !m_isCollectionEnabled)
        return;
    m_backend->logEvent(analyticsEventName(event), sanitizedAnalyticsParameters(parameters));
}

void PelloraAnalytics::logErrorEvent(const QString &area, const QString &operation)
{
    logAnalyticsEvent(AnalyticsEvent::errorOccurred,
                      {{QStringLiteral("area"), area}, {QStringLiteral("operation"), operation}});
}

bool storedAnalyticsConsent(const DefaultsStore &defaults)
{
    const std::optional<DefaultsValue> stored = defaults.storedValue(PelloraAnalytics::consentKey);
    if (!stored)
        return false;
    if (const std::optional<bool> value = stored->toBool())
        return *value;
    // A number converts to a truth value only when it is exactly 0 or 1.
    if (const std::optional<std::int64_t> number = stored->toInteger())
        return *number == 1;
    if (const std::optional<double> number = stored->toDouble())
        return *number == 1.0;
    return false;
}

QString analyticsCountBucket(qint64 count)
{
    if (count <= 0)
        return QStringLiteral("0");
    if (count == 1)
        return QStringLiteral("1");
    if (count <= 5)
        return QStringLiteral("2_5");
    if (count <= 20)
        return QStringLiteral("6_20");
    if (count <= 100)
        return QStringLiteral("21_100");
    return QStringLiteral("101_plus");
}

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

AnalyticsParameters sanitizedAnalyticsParameters(const AnalyticsParameters &parameters)
{
    AnalyticsParameters cleaned;
    for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry) {
        if (text::graphemeCount(entry.key()) > maximumKeyLength)
            continue;
        const QVariant &value = entry.value();
        if (value.typeId() == QMetaType::QString)
            cleaned.insert(entry.key(),
                           text::leadingGraphemes(value.toString(), maximumTextLength).toString());
        else if (value.typeId() == QMetaType::Bool)
            cleaned.insert(entry.key(), value.toBool() ? 1 : 0);
        else if (isNumber(value))
            cleaned.insert(entry.key(), value);
    }
    return cleaned;
}

} // namespace pellora
