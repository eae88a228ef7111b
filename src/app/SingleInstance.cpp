#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <unistd.h>

namespace pellora {

SingleInstance::SingleInstance(std::function<void()> showHandler, QObject *parent)
    : QObject(parent)
    , m_showHandler(std::move(showHandler))
{
}

SingleInstance::~SingleInstance()
{
    if (m_ownsName)
        QDBusConnection::sessionBus().unregisterService(serviceName);
}

SingleInstance::Outcome SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Outcome::busUnavailable;
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return Outcome::firstInstance;
    }
    bus.unregisterObject(objectPath);
    const QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, objectPath, QStringLiteral("qen.pellora.Application"),
        QStringLiteral("Activate"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, 2000);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Outcome::anotherInstanceActivated;
    return Outcome::busUnavailable;
}

void SingleInstance::Activate()
{
    if (calledFromDBus()) {
        const auto uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != ::getuid()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed."));
            return;
        }
    }
    // Answer the caller first; showing the picker may take a moment.
    if (m_showHandler)
        QTimer::singleShot(0, this, m_showHandler);
}

} // namespace pellora
