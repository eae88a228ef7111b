#pragma once

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/AnalyticsTransport.h"

#include <QStringList>

namespace pellora {

// The usage-analytics client of this build. A packager who wants analytics installs a
// deployment file "pellora/analytics.json" in one of the $XDG_DATA_DIRS folders (by default
// /usr/local/share and /usr/share), holding {"endpoint": "https://..."}; the build itself
// carries no address, key or secret. Once configured and switched on, each event goes to the
// endpoint as one HTTPS POST of
//   {"client_id": "<random identifier of this run>",
//    "events": [{"name": "<event>", "params": {<parameters>}}]}
// Without a deployment file nothing is ever sent.
class HttpAnalyticsClient final : public AnalyticsClient {
public:
    static constexpr qint64 maximumConfigurationBytes = 64 * 1024;

    explicit HttpAnalyticsClient(AnalyticsTransport &transport, QString clientId = {});

    // The first deployment file found in the given folders, or in $XDG_DATA_DIRS.
    static std::optional<QString> findDeploymentConfiguration(const QStringList &dataDirectories);
    static std::optional<QString> findDeploymentConfiguration();
    static QStringList deploymentDataDirectories();

    void setCollectionEnabled(bool enabled) override { m_collectionEnabled = enabled; }
    void logEvent(const QString &name, const AnalyticsParameters &parameters) override;
    bool hasDefaultConfiguration() const override { return m_options.has_value(); }
    std::optional<AnalyticsClientOptions> readOptions(const QString &path) const override;
    void configure(const AnalyticsClientOptions &options) override { m_options = options; }

    const QString &clientId() const { return m_clientId; }

private:
    AnalyticsTransport &m_transport;
    QString m_clientId;
    std::optional<AnalyticsClientOptions> m_options;
    bool m_collectionEnabled = false;
};

} // namespace pellora
