#pragma once

#include <QByteArray>
#include <QUrl>

namespace pellora {

// Carries one batch of analytics events to the collector. Sending is fire-and-forget: the
// client learns nothing of failures, and nothing is queued or retried.
class AnalyticsTransport {
public:
    virtual ~AnalyticsTransport() = default;
    virtual void postJson(const QUrl &endpoint, const QByteArray &body) = 0;
};

} // namespace pellora
