#include "platform/network/AnalyticsTransportFromModule.h"

#include "platform/modules/LoadableModule.h"
#include "platform/network/NetworkModule.h"

#include <QLoggingCategory>

namespace pellora {

namespace {
Q_LOGGING_CATEGORY(pelloraNetworkLog, "qen.pellora.Network")
}

AnalyticsTransportFromModule::AnalyticsTransportFromModule()
    : AnalyticsTransportFromModule(makeAnalyticsTransportFromModule)
{
}

AnalyticsTransportFromModule::AnalyticsTransportFromModule(MakeTransport makeTransport)
    : m_makeTransport(std::move(makeTransport))
{
}

AnalyticsTransportFromModule::~AnalyticsTransportFromModule() = default;

void AnalyticsTransportFromModule::postJson(const QUrl &endpoint, const QByteArray &body)
{
    if (!m_transport) {
        try {
            m_transport = m_makeTransport();
        } catch (const ModuleLoadError &error) {
            if (!m_loggedLoadFailure)
                qCWarning(pelloraNetworkLog, "Analytics cannot be sent: %s",
                          qUtf8Printable(error.errorDescription()));
            m_loggedLoadFailure = true;
            return;
        }
    }
    m_transport->postJson(endpoint, body);
}

} // namespace pellora
