#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace pellora {

// Event parameters: snake_case keys to texts and numbers.
using AnalyticsParameters = QVariantMap;

// What a deployment file configures: where events go.
struct AnalyticsClientOptions {
    QUrl endpoint;
    bool operator==(const AnalyticsClientOptions &) const = default;
};

// The usage-analytics client: configured at most once per process from a deployment file,
// with a collection switch, and events with parameters. Main thread only.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual void logEvent(const QString &name, const AnalyticsParameters &parameters) = 0;
    // Whether the client is already configured in this process.
    virtual bool hasDefaultConfiguration() const = 0;
    // The options in a configuration file; none when the file cannot be read or is not valid.
    virtual std::optional<AnalyticsClientOptions> readOptions(const QString &path) const = 0;
    virtual void configure(const AnalyticsClientOptions &options) = 0;
};

} // namespace pellora
