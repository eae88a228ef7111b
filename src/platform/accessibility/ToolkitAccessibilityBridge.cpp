#include "platform/accessibility/ToolkitAccessibilityBridge.h"

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <QAccessible>
#include <QDeadlineTimer>

#include <dbus/dbus.h>

#include <optional>

namespace pellora {

namespace {

const char *const addressVariable = "AT_SPI_BUS_ADDRESS";

// The one argument of a reply, of the given type; none for an error or another type.
template <typename Value>
std::optional<Value> onlyArgument(DBusMessage *reply, int type)
{
    Value value{};
    if (!reply || !dbus_message_get_args(reply, nullptr, type, &value, DBUS_TYPE_INVALID))
        return std::nullopt;
    return value;
}

const char *const accessibilityService = "org.a11y.Bus";
const char *const accessibilityPath = "/org/a11y/bus";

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
    const std::optional<dbus_bool_t> running = onlyArgument<dbus_bool_t>(
        session->call(*ownerQuestion, deadline).get(), DBUS_TYPE_BOOLEAN);
    // A session bus that does not answer holds up the toolkit whatever the bridge does.
    if (!running || !*running)
        return true;
    const DBusMessagePointer addressQuestion = callWithString(
        accessibilityService, accessibilityPath, accessibilityService, "GetAddress", {});
    if (!addressQuestion)
        return true;
    // The address lives in the reply.
    const DBusMessagePointer reply = session->call(*addressQuestion, deadline);
    const std::optional<const char *> answer =
        onlyArgument<const char *>(reply.get(), DBUS_TYPE_STRING);
    if (!answer)
        return false;
    return DeadlineBusConnection::open(QByteArray(*answer), deadline) != nullptr;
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
