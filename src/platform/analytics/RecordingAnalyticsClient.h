#pragma once

#include "platform/analytics/AnalyticsClient.h"

#include <utility>
#include <vector>

namespace pellora {

// An analytics client that records each call; a test decides whether options can be read.
class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    struct Event {
        QString name;
        AnalyticsParameters parameters;
        bool operator==(const Event &) const = default;
    };

    // What readOptions answers for any readable path; none makes every file unreadable.
    std::optional<AnalyticsClientOptions> readableOptions =
        AnalyticsClientOptions{QUrl(QStringLiteral("https://collector.invalid/events"))};
    std::optional<AnalyticsClientOptions> configuredOptions;
    std::vector<bool> collectionSwitches;
    std::vector<Event> events;
    mutable std::vector<QString> pathsRead;
    int configureCalls = 0;

    void setCollectionEnabled(bool enabled) override { collectionSwitches.push_back(enabled); }
    void logEvent(const QString &name, const AnalyticsParameters &parameters) override
    {
        events.push_back({name, parameters});
    }
    bool hasDefaultConfiguration() const override { return configuredOptions.has_value(); }
    std::optional<AnalyticsClientOptions> readOptions(const QString &path) const override
    {
        pathsRead.push_back(path);
        return readableOptions;
    }
    void configure(const AnalyticsClientOptions &options) override
    {
        ++configureCalls;
        configuredOptions = options;
    }
};

} // namespace pellora
