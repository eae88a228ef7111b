#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QWindow>

#include <atomic>
#include <utility>

namespace pellora {

namespace {

const QString busPath = QStringLiteral("/org/a11y/bus");
const QString busInterface = QStringLiteral("org.a11y.Bus");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
// Answers that take longer than this are given up (the pending call ends with an error).
constexpr int replyTimeoutMilliseconds = 5000;

QString nextOwnConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("pellora.accessibility.%1").arg(++counter);
}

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
    , m_ownConnectionName(nextOwnConnectionName())
{
    connect(&m_status, &AtSpiStatusFollower::statusChanged, this, [this] {
        if (!m_status.hasService())
            dropOwnConnection();
        setScreenReaderRunning(m_status.switches().screenReaderEnabled);
    });
}

AtSpiAccessibilityAnnouncer::~AtSpiAccessibilityAnnouncer()
{
    // A connection still being opened is closed by the worker's report, which finds us gone.
    if (m_ownConnection.isConnected())
        QDBusConnection::disconnectFromBus(m_ownConnectionName);
}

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
    // Opening a connection waits for the bus's greeting: done on a worker, reported back here.
    QPointer<AtSpiAccessibilityAnnouncer> self(this);
    const QString name = m_ownConnectionName;
    QThreadPool::globalInstance()->start([self, address, name] {
        const bool connected = QDBusConnection::connectToBus(address, name).isConnected();
        QCoreApplication *application = QCoreApplication::instance();
        if (!application) {
            QDBusConnection::disconnectFromBus(name);
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [self, name, connected] {
                if (self)
                    self->onOwnConnectionOpened(connected);
                else
                    QDBusConnection::disconnectFromBus(name);
            },
            Qt::QueuedConnection);
    });
}

void AtSpiAccessibilityAnnouncer::onOwnConnectionOpened(bool connected)
{
    m_connecting = false;
    if (!connected) {
        // Forget the failed connection, so that the next screen-reader start tries again.
        QDBusConnection::disconnectFromBus(m_ownConnectionName);
        return;
    }
    m_ownConnection = QDBusConnection(m_ownConnectionName);
    Q_EMIT accessibilityBusConnected();
}

void AtSpiAccessibilityAnnouncer::dropOwnConnection()
{
    if (!m_ownConnection.isConnected())
        return;
    m_ownConnection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_ownConnectionName);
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
    const bool throughToolkit = throughToolkitBridge();
    QDBusConnection bus =
        throughToolkit ? QDBusConnection(m_endpoints.toolkitConnectionName) : m_ownConnection;
    if (!bus.isConnected())
        return;
    // Only the toolkit's connection serves the window objects; our own serves none.
    const QString path =
        throughToolkit ? announcementElementPath() : objectPathPrefix + QStringLiteral("root");
    QDBusMessage event = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("Announcement"));
    const int level = priority >= assertivePriority ? assertiveLevel : politeLevel;
    event << QString() << level << 0 << QVariant::fromValue(QDBusVariant(message)) << QVariantMap();
    bus.send(event);
}

} // namespace pellora
