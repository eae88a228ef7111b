#pragma once

#include "platform/analytics/AnalyticsTransport.h"

#include <memory>

class QNetworkAccessManager;

namespace pellora {

// Posts over HTTPS with Qt Network; any other scheme is refused before a connection is made.
// Lives on the thread of the event loop that runs the requests.
class QtNetworkAnalyticsTransport final : public AnalyticsTransport {
public:
    QtNetworkAnalyticsTransport();
    ~QtNetworkAnalyticsTransport() override;

    void postJson(const QUrl &endpoint, const QByteArray &body) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_network; // made on the first request
};

} // namespace pellora
