#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <utility>

namespace pellora {

namespace {

const QString busPath = QStringLiteral("/org/a11y/bus");
const QString busInterface = QStringLiteral("org.a11y.Bus");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
// Answers that take longer than this are given up (the pending call ends with an error).
constexpr int replyTimeoutMilliseconds = 5000;
// Opening our own connection, and sending an announcement on it, end by this long.
constexpr int ownConnectionDeadlineMilliseconds = 1500;

QAccessibleInterface *focusedWindowAccessible()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return nullptr;
    // Widget windows are represented by their top-level widget among the application's
    // children; other windows may have an accessible of their own.
    if (QAccessibleInterface *application =
            QAccessible::queryAccessibleInterface(QCoreApplication::instance())) {
        for (int i = 0; i < application->childCount(); ++i) {
            QAccessibleInterface *child = application->child(i);
            if (child && child->window() == window)
                return child;
        }
    }
    return QAccessible::queryAccessibleInterface(window);
}

} // namespace

AtSpiAccessibilityAnnouncer::AtSpiAccessibilityAnnouncer(QObject *parent)
    : AtSpiAccessibilityAnnouncer(Endpoints(), parent)
{
}

AtSpiAccessibilityAnnouncer::AtSpiAccessibilityAnnouncer(Endpoints endpoints, QObject *parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_status(m_endpoints.sessionBus, m_endpoints.busService)
    , m_ownConnection(ownConnectionDeadlineMilliseconds)
{
    connect(&m_status, &AtSpiStatusFollower::statusChanged, this, [this] {
        if (!m_status.hasService()) {
            m_connecting = false;
            m_ownConnection.close();
        }
        setScreenReaderRunning(m_status.switches().screenReaderEnabled);
    });
    connect(&m_ownConnection, &AccessibilityBusSender::opened, this,
            &AtSpiAccessibilityAnnouncer::onOwnConnectionOpened);
}

// Returns at once: our own connection's thread ends by itself.
AtSpiAccessibilityAnnouncer::~AtSpiAccessibilityAnnouncer() = default;

AtSpiAccessibilityAnnouncer *AtSpiAccessibilityAnnouncer::shared()
{
    static QPointer<AtSpiAccessibilityAnnouncer> instance;
    if (!instance) {
        if (QCoreApplication *application = QCoreApplication::instance())
            instance = new AtSpiAccessibilityAnnouncer(application);
    }
    return instance.data();
}

bool AtSpiAccessibilityAnnouncer::isScreenReaderRunning()
{
    return m_screenReaderRunning;
}

bool AtSpiAccessibilityAnnouncer::throughToolkitBridge() const
{
    // Qt's bridge connects to the same accessibility bus. Events sent through it come from the
    // application that the screen reader already knows, and the objects they name are served
    // there.
    return !m_endpoints.toolkitConnectionName.isEmpty() &&
           QDBusConnection(m_endpoints.toolkitConnectionName).isConnected();
}

bool AtSpiAccessibilityAnnouncer::isReadyToAnnounce() const
{
    return m_screenReaderRunning && (throughToolkitBridge() || m_ownConnection.isConnected());
}

void AtSpiAccessibilityAnnouncer::setScreenReaderRunning(bool running)
{
    if (running)
        connectAccessibilityBus();
    if (running == m_screenReaderRunning)
        return;
    m_screenReaderRunning = running;
    Q_EMIT screenReaderRunningChanged(running);
}

void AtSpiAccessibilityAnnouncer::connectAccessibilityBus()
{
    if (m_connecting || m_ownConnection.isConnected())
        return;
    m_connecting = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_endpoints.busService, busPath, busInterface, "GetAddress");
    auto *pending = new QDBusPendingCallWatcher(
        m_endpoints.sessionBus.asyncCall(call, replyTimeoutMilliseconds), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusMessage reply = pending->reply();
        const bool answered =
            reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
        onAccessibilityBusAddress(answered ? reply.arguments().constFirst().toString() : QString());
    });
}

void AtSpiAccessibilityAnnouncer::onAccessibilityBusAddress(const QString &address)
{
    if (address.isEmpty()) {
        m_connecting = false;
        return;
    }
    m_ownConnection.open(address.toUtf8());
}

void AtSpiAccessibilityAnnouncer::onOwnConnectionOpened(bool connected)
{
    m_connecting = false;
    // A failed connection is tried again at the next screen-reader start or announcement.
    if (connected)
        Q_EMIT accessibilityBusConnected();
}

QString AtSpiAccessibilityAnnouncer::announcementElementPath()
{
    if (QAccessibleInterface *window = focusedWindowAccessible())
        return objectPathPrefix + QString::number(QAccessible::uniqueId(window));
    return objectPathPrefix + QStringLiteral("root");
}

void AtSpiAccessibilityAnnouncer::postAnnouncement(const QString &message, int priority)
{
    // Sending queues the message and returns; nothing waits for the bus.
    const int level = priority >= assertivePriority ? assertiveLevel : politeLevel;
    if (throughToolkitBridge()) {
        QDBusMessage event =
            QDBusMessage::createSignal(announcementElementPath(),
                                       QStringLiteral("org.a11y.atspi.Event.Object"),
                                       QStringLiteral("Announcement"));
        event << QString() << level << 0 << QVariant::fromValue(QDBusVariant(message))
              << QVariantMap();
        QDBusConnection(m_endpoints.toolkitConnectionName).send(event);
        return;
    }
    if (!m_ownConnection.isConnected()) {
        // Lost since (an announcement that did not go out in time): opened again for the next.
        if (m_screenReaderRunning)
            connectAccessibilityBus();
        return;
    }
    // Only the toolkit's connection serves the window objects; our own serves none.
    m_ownConnection.send({objectPathPrefix + QStringLiteral("root"), level, message});
}

} // namespace pellora
