#include "platform/accessibility/ToolkitAccessibilityBridge.h"

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDeadlineTimer>

#include <dbus/dbus.h>

#include <optional>

namespace pellora {

namespace {

const char *const addressVariable = "AT_SPI_BUS_ADDRESS";

// The one truth value a reply holds; none for an error or another reply.
std::optional<bool> truthOf(DBusMessage *reply)
{
    dbus_bool_t value = false;
    if (!reply ||
        !dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID))
        return std::nullopt;
    return value != 0;
}

const char *const accessibilityService = "org.a11y.Bus";

DBusMessagePointer callWithString(const char *service, const char *path, const char *interface,
                                  const char *method, std::initializer_list<const char *> words)
{
    DBusMessagePointer call =
        methodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                   QString::fromLatin1(interface), QString::fromLatin1(method));
    for (const char *word : words) {
        if (!call ||
            !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID))
            return nullptr;
    }
    return call;
}

// What a look at the accessibility bus found: whether it answered, and where it answered.
struct BusLook {
    bool answers = true;
    // Empty when no bus is there, or none that the bridge finds.
    QByteArray address;
};

// Answering, unless an accessibility bus is there and it, or the service that tells its
// address, did not answer by the deadline.
BusLook lookAtBus(const QDeadlineTimer &deadline)
{
    const QByteArray given = qgetenv(addressVariable);
    if (!given.isEmpty())
        return {DeadlineBusConnection::open(given, deadline) != nullptr, given};
    const std::unique_ptr<DeadlineBusConnection> session =
        DeadlineBusConnection::open(sessionBusAddress(), deadline);
    // Without a session bus the bridge finds no accessibility service either.
    if (!session)
        return {};
    const DBusMessagePointer ownerQuestion =
        callWithString(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner",
                       {accessibilityService});
    if (!ownerQuestion)
        return {};
    const std::optional<bool> running = truthOf(session->call(*ownerQuestion, deadline).get());
    // A session bus that does not answer holds up the toolkit whatever the bridge does.
    if (!running || !*running)
        return {};
    const std::optional<QByteArray> busAddress = accessibilityBusAddress(*session, deadline);
    if (!busAddress || !DeadlineBusConnection::open(*busAddress, deadline))
        return {false, {}};
    return {true, *busAddress};
}

// Makes the bridge, which reads the address when it is made, pointed at `address`.
void makeBridgeAt(const QByteArray &address)
{
    const std::optional<QByteArray> given = qEnvironmentVariableIsSet(addressVariable)
                                                ? std::optional(qgetenv(addressVariable))
                                                : std::nullopt;
    qputenv(addressVariable, address);
    QAccessible::isActive();
    if (given)
        qputenv(addressVariable, *given);
    else
        qunsetenv(addressVariable);
}

} // namespace

ToolkitAccessibilityBridge makeToolkitAccessibilityBridge(int deadlineMilliseconds)
{
    const BusLook look = lookAtBus(QDeadlineTimer(deadlineMilliseconds));
    ToolkitAccessibilityBridge bridge;
    if (look.answers && !look.address.isEmpty())
        bridge.relay = AccessibilityBusRelay::start(look.address);
    // The bridge opens its connection under its name, and takes one already open under it as
    // its own, whatever address it was given: opened here, through the relay, the connection
    // waits on the bus only as long as the relay lets it.
    bridge.joinedBus =
        look.answers && (!bridge.relay || QDBusConnection::connectToBus(
                                              QString::fromUtf8(bridge.relay->address()),
                                              QString::fromLatin1(toolkitBridgeConnectionName))
                                              .isConnected());
    if (bridge.joinedBus) {
        QAccessible::isActive();
    } else {
        bridge.relay.reset();
        makeBridgeAt(noAccessibilityBusAddress);
    }
    return bridge;
}

} // namespace pellora
