#pragma once

#include "platform/analytics/AnalyticsTransport.h"

#include <functional>
#include <memory>

namespace pellora {

// Analytics' transport over Qt Network, made by the network module on the first post
// (NetworkModule.h): a program that sends no analytics, as most never do, never maps Qt
// Network. While the module cannot be loaded, a batch is lost as one that fails on the network
// is (the reason goes to the log once), and the module is looked for again on the next post.
// Lives on the thread whose event loop runs the requests.
class AnalyticsTransportFromModule final : public AnalyticsTransport {
public:
    // Makes the transport that carries the requests; throws ModuleLoadError.
    using MakeTransport = std::function<std::unique_ptr<AnalyticsTransport>()>;

    AnalyticsTransportFromModule();
    explicit AnalyticsTransportFromModule(MakeTransport makeTransport);
    ~AnalyticsTransportFromModule() override;

    void postJson(const QUrl &endpoint, const QByteArray &body) override;

private:
    MakeTransport m_makeTransport;
    std::unique_ptr<AnalyticsTransport> m_transport;
    bool m_loggedLoadFailure = false;
};

} // namespace pellora
