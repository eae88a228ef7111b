#include "automation/bus/ServingConnection.h"

#include <QDBusConnection>
#include <climits>
#include <dbus/dbus.h>

namespace pellora {

void readWithoutPausing(const QDBusConnection &connection)
{
    // The libdbus connection behind Qt's; libdbus locks it for these calls, whatever thread
    // reads it.
    auto *raw = static_cast<DBusConnection *>(connection.internalPointer());
    if (!raw)
        return;
    ::dbus_connection_set_max_received_size(raw, LONG_MAX);
    ::dbus_connection_set_max_received_unix_fds(raw, LONG_MAX);
}

} // namespace pellora
