#pragma once

#include "platform/analytics/AnalyticsTransport.h"

#include <vector>

namespace pellora {

// Keeps what would have gone over the network.
class RecordingAnalyticsTransport final : public AnalyticsTransport {
public:
    struct Request {
        QUrl endpoint;
        QByteArray body;
    };
    std::vector<Request> requests;

    void postJson(const QUrl &endpoint, const QByteArray &body) override
    {
        requests.push_back({endpoint, body});
    }
};

} // namespace pellora
