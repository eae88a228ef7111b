#include "app/SingleInstance.h"

#include "automation/CallerIdentities.h"
#include "automation/bus/AutomationBus.h"
#include "automation/bus/AutomationTexts.h"
#include "automation/bus/ServingConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <unistd.h>
#include <utility>

namespace pellora {

SingleInstance::SingleInstance(QDBusConnection bus, QDBusConnection lookups, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_callers(new CallerIdentities(std::move(lookups), this))
{
}

SingleInstance::~SingleInstance()
{
    if (m_ownsName)
        m_bus.unregisterService(serviceName);
}

void SingleInstance::setShowHandler(std::function<void()> showHandler)
{
    m_showHandler = std::move(showHandler);
    if (m_showHandler && std::exchange(m_showRequested, false))
        QTimer::singleShot(0, this, m_showHandler);
}

SingleInstance::Outcome SingleInstance::claim()
{
    QDBusConnection &bus = m_bus;
    if (!bus.isConnected() || !bus.interface())
        return Outcome::busUnavailable;
    QDBusConnectionInterface &daemon = *bus.interface();
    // Before the name draws any caller to this copy: read on the connection's own thread, and
    // never more ahead of what is dispatched than the largest call any object here accepts.
    ServingConnection::serve(bus, automationBus::largestCallBytes);
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        const auto reply =
            daemon.registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                   QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid())
            break;
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_ownsName = true;
            return Outcome::firstInstance;
        }
        const auto owner = daemon.serviceUid(serviceName);
        if (!owner.isValid())
            continue; // the holder has just gone: try to take the name again
        if (owner.value() != ::getuid()) {
            bus.unregisterObject(objectPath);
            return Outcome::ownedByAnotherUser;
        }
        const QDBusMessage call = QDBusMessage::createMethodCall(
            serviceName, objectPath, QStringLiteral("qen.pellora.Application"),
            QStringLiteral("Activate"));
        const QDBusMessage answer = bus.call(call, QDBus::Block, activationTimeoutMilliseconds);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            bus.unregisterObject(objectPath);
            return Outcome::anotherInstanceActivated;
        }
    }
    bus.unregisterObject(objectPath);
    return daemon.isServiceRegistered(serviceName) ? Outcome::ownerNotAnswering
                                                   : Outcome::busUnavailable;
}

void SingleInstance::Activate()
{
    if (!calledFromDBus()) {
        show();
        return;
    }
    setDelayedReply(true);
    m_callers->whenKnown(message().service(), [this, call = message()](std::optional<uint> uid) {
        if (uid != ::getuid()) {
            m_bus.send(
                call.createErrorReply(QDBusError::AccessDenied, automationTexts::callerNotAllowed));
            return;
        }
        // Answer the caller first; showing the picker may take a moment.
        m_bus.send(call.createReply());
        show();
    });
}

void SingleInstance::show()
{
    // While the program starts there is no picker yet: it is shown once there is.
    if (m_showHandler)
        QTimer::singleShot(0, this, m_showHandler);
    else
        m_showRequested = true;
}

} // namespace pellora
