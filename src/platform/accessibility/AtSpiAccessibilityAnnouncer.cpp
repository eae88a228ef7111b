#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>
#include <optional>

namespace pellora {

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
// The connection that Qt's own accessibility bridge opens to the accessibility bus: events sent
// through it come from the application that the screen reader already knows.
const QString toolkitConnectionName = QStringLiteral("a11y");
const QString ownConnectionName = QStringLiteral("pellora.accessibility");

// A call on the session bus that never starts a service and gives up after a short time.
std::optional<QDBusMessage> askAccessibilityBus(const QString &interface, const QString &method,
                                                const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        call, QDBus::Block, AtSpiAccessibilityAnnouncer::replyTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply;
}

QDBusConnection accessibilityBus(bool &isToolkitConnection)
{
    QDBusConnection toolkit(toolkitConnectionName);
    isToolkitConnection = toolkit.isConnected();
    if (isToolkitConnection)
        return toolkit;
    QDBusConnection own(ownConnectionName);
    if (own.isConnected())
        return own;
    const std::optional<QDBusMessage> reply = askAccessibilityBus(busService, "GetAddress");
    const QString address = reply ? reply->arguments().constFirst().toString() : QString();
    if (address.isEmpty())
        return own;
    return QDBusConnection::connectToBus(address, ownConnectionName);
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

bool AtSpiAccessibilityAnnouncer::isScreenReaderRunning()
{
    const std::optional<QDBusMessage> reply = askAccessibilityBus(
        QStringLiteral("org.freedesktop.DBus.Properties"), "Get",
        {QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled")});
    if (!reply)
        return false;
    return reply->arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QString AtSpiAccessibilityAnnouncer::announcementElementPath()
{
    if (QAccessibleInterface *window = focusedWindowAccessible())
        return objectPathPrefix + QString::number(QAccessible::uniqueId(window));
    return objectPathPrefix + QStringLiteral("root");
}

void AtSpiAccessibilityAnnouncer::postAnnouncement(const QString &message, int priority)
{
    bool isToolkitConnection = false;
    QDBusConnection bus = accessibilityBus(isToolkitConnection);
    if (!bus.isConnected())
        return;
    // Only the toolkit's connection serves the window objects; our own serves none.
    const QString path =
        isToolkitConnection ? announcementElementPath() : objectPathPrefix + QStringLiteral("root");
    QDBusMessage event = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("Announcement"));
    const int level = priority >= assertivePriority ? assertiveLevel : politeLevel;
    event << QString() << level << 0 << QVariant::fromValue(QDBusVariant(message)) << QVariantMap();
    bus.send(event);
}

} // namespace pellora
