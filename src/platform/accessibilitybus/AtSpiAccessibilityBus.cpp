#include "platform/accessibilitybus/AtSpiAccessibilityBus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace pellora {

namespace {

constexpr int replyTimeoutMilliseconds = 5000;

} // namespace

AtSpiAccessibilityBus::AtSpiAccessibilityBus(QObject *parent)
    : AtSpiAccessibilityBus(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"), parent)
{
}

AtSpiAccessibilityBus::AtSpiAccessibilityBus(QDBusConnection sessionBus, const QString &busService,
                                             QObject *parent)
    : AccessibilityBus(parent)
    , m_sessionBus(sessionBus)
    , m_busService(busService)
    , m_follower(std::move(sessionBus), busService)
{
    connect(&m_follower, &AtSpiStatusFollower::statusChanged, this, [this] {
        // A service that went away may have been removed with its package.
        if (!m_follower.hasService())
            askWhetherStartable();
        refresh();
    });
    askWhetherStartable();
}

void AtSpiAccessibilityBus::askWhetherStartable()
{
    if (!m_sessionBus.isConnected())
        return;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    auto *pending =
        new QDBusPendingCallWatcher(m_sessionBus.asyncCall(call, replyTimeoutMilliseconds), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusPendingReply<QStringList> reply = *pending;
        if (reply.isError())
            return;
        m_startable = reply.value().contains(m_busService);
        refresh();
    });
}

void AtSpiAccessibilityBus::refresh()
{
    AccessibilityBusState state = AccessibilityBusState::off;
    if (m_follower.hasService()) {
        const AccessibilitySwitches switches = m_follower.switches();
        if (switches.isEnabled || switches.screenReaderEnabled)
            state = AccessibilityBusState::on;
    } else if (!m_startable) {
        state = AccessibilityBusState::notInstalled;
    }
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace pellora
