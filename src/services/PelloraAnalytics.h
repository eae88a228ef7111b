#pragma once

#include "platform/analytics/AnalyticsClient.h"
#include "services/AnalyticsEvent.h"

#include <QLoggingCategory>
#include <functional>
#include <memory>

namespace pellora {

class DefaultsStore;
class PelloraNetworkActivityMonitor;

// The analytics service's one log message goes to this category ("qen.pellora.Analytics").
Q_DECLARE_LOGGING_CATEGORY(pelloraAnalyticsLog)

// Where analytics events go.
class PelloraAnalyticsBackend {
public:
    virtual ~PelloraAnalyticsBackend() = default;
    virtual void logEvent(const QString &name, const AnalyticsParameters &parameters) = 0;
};

// The backend of the application: hands each event to the usage-analytics client unchanged.
class FirebasePelloraAnalyticsBackend final : public PelloraAnalyticsBackend {
public:
    explicit FirebasePelloraAnalyticsBackend(AnalyticsClient &client)
        : m_client(client)
    {
    }
    void logEvent(const QString &name, const AnalyticsParameters &parameters) override
    {
        m_client.logEvent(name, parameters);
    }

private:
    AnalyticsClient &m_client;
};

// Opt-in usage analytics: nothing is configured or sent until the user's choice is on, and
// parameters are cleaned before they leave. Events never carry clipboard content: senders pass
// actions, kinds and count buckets only. Main thread only.
class PelloraAnalytics {
public:
    // Finds the client's deployment file; none when no packager provided one.
    using ConfigurationLocator = std::function<std::optional<QString>()>;

    static const QString consentKey;         // "privacy.analyticsCollectionEnabled"
    static const QString unavailableMessage; // logged when no configuration can be read

    // `backend` null: a FirebasePelloraAnalyticsBackend over `client`. The client and the
    // monitor must outlive the service.
    PelloraAnalytics(AnalyticsClient &client, std::unique_ptr<PelloraAnalyticsBackend> backend,
                     bool permitsConfiguration, ConfigurationLocator locateConfiguration,
                     PelloraNetworkActivityMonitor &monitor);
    ~PelloraAnalytics();

    // The process-wide service, made on first use: the HTTPS client configured from the
    // deployment file, if any.
    static PelloraAnalytics &shared();
    // How this process runs, as the application entry decides it once at launch from its
    // run mode. A test run never configures the client, so it never sends anything; marking
    // the run as a test run also stops a shared service made before the call.
    static void setTestRun(bool isTestRun);
    // False in a test run.
    static bool processPermitsConfiguration();

    bool permitsConfiguration() const { return m_permitsConfiguration; }
    bool isConfigured() const { return m_isConfigured; }
    bool isCollectionEnabled() const { return m_isCollectionEnabled; }

    // At launch, with the stored choice; also used by setCollectionEnabled.
    void configureAnalytics(bool enabled);
    // After the user changed the choice (and it has been stored).
    void setCollectionEnabled(bool enabled, bool logsEnablement);
    // The one way every part of the program sends an event; lost while collection is off.
    void logAnalyticsEvent(AnalyticsEvent event, const AnalyticsParameters &parameters = {});
    // Sends "error_occurred" with {"area": area, "operation": operation}.
    void logErrorEvent(const QString &area, const QString &operation);

private:
    bool configureAnalyticsSdkIfAvailable();
    // Configuration is no longer permitted and nothing more is sent.
    void forbidConfiguration();

    AnalyticsClient &m_client;
    std::unique_ptr<PelloraAnalyticsBackend> m_backend;
    bool m_permitsConfiguration;
    ConfigurationLocator m_locateConfiguration;
    PelloraNetworkActivityMonitor &m_monitor;
    bool m_isConfigured = false;
    bool m_isCollectionEnabled = false;
};

// The stored choice; false when absent or not a truth value, so analytics stay off until the
// user opts in.
bool storedAnalyticsConsent(const DefaultsStore &defaults);
// Counts go out as "0", "1", "2_5", "6_20", "21_100" or "101_plus", never as raw numbers.
QString analyticsCountBucket(qint64 count);
// Keys of at most 40 user-perceived characters; texts cut to 100; truth values as 1 or 0;
// numbers kept; everything else (dates, identifiers, lists, maps, bytes) dropped.
AnalyticsParameters sanitizedAnalyticsParameters(const AnalyticsParameters &parameters);

} // namespace pellora
