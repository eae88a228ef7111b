#pragma once

#include "platform/updater/UpdateFeedTransport.h"

#include <QObject>
#include <memory>

namespace pellora {

// The update feed's transport over Qt Network, made by the network module on the first fetch
// (NetworkModule.h): a program that never checks for updates never maps Qt Network. A module
// that cannot be loaded fails that fetch as a network failure does, later and with the reason
// for the log, and is looked for again on the next one. Lives on the thread whose event loop
// runs the requests.
class UpdateFeedTransportFromModule final : public UpdateFeedTransport {
public:
    // Makes the transport that carries the requests; throws ModuleLoadError.
    using MakeTransport = std::function<std::unique_ptr<UpdateFeedTransport>()>;

    UpdateFeedTransportFromModule();
    explicit UpdateFeedTransportFromModule(MakeTransport makeTransport);
    ~UpdateFeedTransportFromModule() override;

    void fetch(const QUrl &address, Completion done) override;

private:
    MakeTransport m_makeTransport;
    std::unique_ptr<UpdateFeedTransport> m_transport;
    // Failures to load are delivered through this loop and dropped with the transport, as the
    // requests of a transport that is gone are.
    QObject m_pendingFailures;
};

} // namespace pellora
