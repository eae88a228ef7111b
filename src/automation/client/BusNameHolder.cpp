#include "automation/client/BusNameHolder.h"

#include <dbus/dbus.h>
#include <memory>
#include <unistd.h>

namespace pellora {

namespace {

constexpr int lookupTimeoutMilliseconds = 5'000;

struct MessageRelease {
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

std::optional<std::string> uniqueNameOf(DBusConnection *bus, const char *name)
{
    const Message question(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                        DBUS_INTERFACE_DBUS, "GetNameOwner"));
    if (!question ||
        !dbus_message_append_args(question.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        return std::nullopt;
    DBusError error;
    dbus_error_init(&error);
    const Message answer(dbus_connection_send_with_reply_and_block(
        bus, question.get(), lookupTimeoutMilliseconds, &error));
    const char *uniqueName = nullptr;
    const bool known = answer && dbus_message_get_args(answer.get(), &error, DBUS_TYPE_STRING,
                                                       &uniqueName, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!known || !uniqueName)
        return std::nullopt;
    return std::string(uniqueName);
}

} // namespace

std::optional<BusNameHolder> BusNameHolder::of(DBusConnection *bus, const char *name)
{
    std::optional<std::string> uniqueName = uniqueNameOf(bus, name);
    if (!uniqueName)
        return std::nullopt;
    DBusError error;
    dbus_error_init(&error);
    const unsigned long userID = dbus_bus_get_unix_user(bus, uniqueName->c_str(), &error);
    const bool known = !dbus_error_is_set(&error);
    dbus_error_free(&error);
    if (!known)
        return std::nullopt;
    return BusNameHolder{std::move(*uniqueName), userID};
}

bool BusNameHolder::isOwnUser() const
{
    // The bus knows a connection by the effective user it had when it connected.
    return userID == ::geteuid();
}

} // namespace pellora
