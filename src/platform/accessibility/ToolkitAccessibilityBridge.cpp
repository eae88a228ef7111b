#include "platform/accessibility/ToolkitAccessibilityBridge.h"

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <QAccessible>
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

// False only when an accessibility bus is there and it, or the service that tells its address,
// did not answer by the deadline.
bool busAnswers(const QDeadlineTimer &deadline)
{
    const QByteArray address = qgetenv(addressVariable);
    if (!address.isEmpty())
        return DeadlineBusConnection::open(address, deadline) != nullptr;
    const std::unique_ptr<DeadlineBusConnection> session =
        DeadlineBusConnection::open(sessionBusAddress(), deadline);
    // Without a session bus the bridge finds no accessibility service either.
    if (!session)
        return true;
    const DBusMessagePointer ownerQuestion =
        callWithString(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner",
                       {accessibilityService});
    if (!ownerQuestion)
        return true;
    const std::optional<bool> running = truthOf(session->call(*ownerQuestion, deadline).get());
    // A session bus that does not answer holds up the toolkit whatever the bridge does.
    if (!running || !*running)
        return true;
    const std::optional<QByteArray> busAddress = accessibilityBusAddress(*session, deadline);
    return busAddress && DeadlineBusConnection::open(*busAddress, deadline) != nullptr;
}

} // namespace

bool makeToolkitAccessibilityBridge(int deadlineMilliseconds)
{
    if (busAnswers(QDeadlineTimer(deadlineMilliseconds))) {
        QAccessible::isActive();
        return true;
    }
    const std::optional<QByteArray> given = qEnvironmentVariableIsSet(addressVariable)
                                                ? std::optional(qgetenv(addressVariable))
                                                : std::nullopt;
    qputenv(addressVariable, noAccessibilityBusAddress);
    QAccessible::isActive();
    if (given)
        qputenv(addressVariable, *given);
    else
        qunsetenv(addressVariable);
    return false;
}

} // namespace pellora
