#include "platform/network/UpdateFeedTransportFromModule.h"

#include "platform/modules/LoadableModule.h"
#include "platform/network/NetworkModule.h"

#include <QTimer>

namespace pellora {

UpdateFeedTransportFromModule::UpdateFeedTransportFromModule()
    : UpdateFeedTransportFromModule(makeUpdateFeedTransportFromModule)
{
}

UpdateFeedTransportFromModule::UpdateFeedTransportFromModule(MakeTransport makeTransport)
    : m_makeTransport(std::move(makeTransport))
{
}

UpdateFeedTransportFromModule::~UpdateFeedTransportFromModule() = default;

void UpdateFeedTransportFromModule::fetch(const QUrl &address, Completion done)
{
    if (!m_transport) {
        try {
            m_transport = m_makeTransport();
        } catch (const ModuleLoadError &error) {
            QTimer::singleShot(0, &m_pendingFailures,
                               [done = std::move(done), reason = error.errorDescription()] {
                                   done(FeedFetchResult::failed(reason));
                               });
            return;
        }
    }
    m_transport->fetch(address, std::move(done));
}

} // namespace pellora
