#include "platform/accessibilitybus/AtSpiStatusFollower.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace pellora {

namespace {

const QString busPath = QStringLiteral("/org/a11y/bus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString isEnabledProperty = QStringLiteral("IsEnabled");
const QString screenReaderProperty = QStringLiteral("ScreenReaderEnabled");
// Answers that take longer than this are given up (the pending call ends with an error).
constexpr int replyTimeoutMilliseconds = 5000;

bool namesASwitch(const QStringList &names)
{
    return names.contains(isEnabledProperty) || names.contains(screenReaderProperty);
}

AccessibilitySwitches applied(AccessibilitySwitches switches, const QVariantMap &changed)
{
    if (changed.contains(isEnabledProperty))
        switches.isEnabled = changed.value(isEnabledProperty).toBool();
    if (changed.contains(screenReaderProperty))
        switches.screenReaderEnabled = changed.value(screenReaderProperty).toBool();
    return switches;
}

} // namespace

AtSpiStatusFollower::AtSpiStatusFollower(QDBusConnection sessionBus, QString busService,
                                         QObject *parent)
    : QObject(parent)
    , m_sessionBus(std::move(sessionBus))
    , m_busService(std::move(busService))
{
    if (!m_sessionBus.isConnected())
        return;
    // Matched by path and interface here, and by sender in the slot: naming the service here
    // would make QtDBus ask the bus for its owner, and wait for the answer.
    m_sessionBus.connect(QString(), busPath, propertiesInterface,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(onPropertiesChanged(QDBusMessage)));
    auto *watcher = new QDBusServiceWatcher(m_busService, m_sessionBus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &AtSpiStatusFollower::ask);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { update(QString(), {}); });
    ask();
}

void AtSpiStatusFollower::ask()
{
    if (m_asking) {
        m_askAgain = true;
        return;
    }
    m_asking = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_busService, busPath, propertiesInterface, "GetAll");
    call << statusInterface;
    // Asking must not start the accessibility services of a desktop that has none running.
    call.setAutoStartService(false);
    auto *pending =
        new QDBusPendingCallWatcher(m_sessionBus.asyncCall(call, replyTimeoutMilliseconds), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        m_asking = false;
        const QDBusMessage reply = pending->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            update(reply.service(),
                   applied({}, qdbus_cast<QVariantMap>(reply.arguments().constFirst())));
        if (std::exchange(m_askAgain, false))
            ask();
    });
}

void AtSpiStatusFollower::onPropertiesChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3 || arguments.at(0).toString() != statusInterface)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    const QStringList invalidated = qdbus_cast<QStringList>(arguments.at(2));
    if (!namesASwitch(changed.keys()) && !namesASwitch(invalidated))
        return;
    // A signal may be handed over before an answer that the service sent earlier, so while a
    // question is open, or before anyone has answered, the switches are asked again instead.
    if (m_asking || m_owner.isEmpty()) {
        ask();
        return;
    }
    // Only the service that answered speaks for the switches.
    if (message.service() != m_owner)
        return;
    if (namesASwitch(invalidated))
        ask();
    else
        update(m_owner, applied(m_switches, changed));
}

void AtSpiStatusFollower::update(const QString &owner, AccessibilitySwitches switches)
{
    const bool changed = owner.isEmpty() != m_owner.isEmpty() || switches != m_switches;
    m_owner = owner;
    m_switches = switches;
    if (changed)
        Q_EMIT statusChanged();
}

} // namespace pellora
