#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <dbus/dbus.h>
#include <sys/socket.h>

#include <QFile>
#include <QtGlobal>

#include <algorithm>

namespace pellora {

namespace {

int millisecondsLeft(const QDeadlineTimer &deadline)
{
    // libdbus takes 0 as "no time at all" and a negative value as its default of 25 s.
    return int(std::clamp<qint64>(deadline.remainingTime(), 1, 60'000));
}

// Messages nobody asked for (the bus's NameAcquired, say) would pile up unread.
void dropUnasked(DBusConnection *connection)
{
    while (DBusMessage *message = dbus_connection_pop_message(connection))
        dbus_message_unref(message);
}

} // namespace

void DBusMessageRelease::operator()(DBusMessage *message) const
{
    dbus_message_unref(message);
}

DBusMessagePointer methodCall(const QString &service, const QString &path,
                              const QString &interface, const QString &method)
{
    const QByteArray destination = service.toUtf8();
    const QByteArray object = path.toUtf8();
    const QByteArray interfaceName = interface.toUtf8();
    const QByteArray member = method.toUtf8();
    if (!dbus_validate_bus_name(destination.constData(), nullptr) ||
        !dbus_validate_path(object.constData(), nullptr) ||
        !dbus_validate_interface(interfaceName.constData(), nullptr) ||
        !dbus_validate_member(member.constData(), nullptr))
        return nullptr;
    return DBusMessagePointer(dbus_message_new_method_call(
        destination.constData(), object.constData(), interfaceName.constData(),
        member.constData()));
}

DeadlineBusConnection::DeadlineBusConnection(DBusConnection *connection)
    : m_connection(connection)
{
}

DeadlineBusConnection::~DeadlineBusConnection()
{
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
}

std::unique_ptr<DeadlineBusConnection> DeadlineBusConnection::open(const QByteArray &address,
                                                                   const QDeadlineTimer &deadline)
{
    if (address.isEmpty())
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_connection_open_private(address.constData(), &error);
    dbus_error_free(&error);
    if (!connection)
        return nullptr;
    dbus_connection_set_exit_on_disconnect(connection, false);
    std::unique_ptr<DeadlineBusConnection> bus(new DeadlineBusConnection(connection));
    // The handshake first, by hand: a call made before it is done waits, with no end, for its
    // message to go out, which it does only once the bus has accepted the connection.
    while (!dbus_connection_get_is_authenticated(connection)) {
        if (deadline.hasExpired() ||
            !dbus_connection_read_write(connection, millisecondsLeft(deadline)))
            return nullptr;
    }
    // The registration by hand too: libdbus's own waits up to 25 s for the bus.
    const DBusMessagePointer hello = methodCall(QStringLiteral(DBUS_SERVICE_DBUS),
                                                QStringLiteral(DBUS_PATH_DBUS),
                                                QStringLiteral(DBUS_INTERFACE_DBUS),
                                                QStringLiteral("Hello"));
    if (!hello)
        return nullptr;
    const DBusMessagePointer welcome = bus->call(*hello, deadline);
    const char *uniqueName = nullptr;
    if (!welcome ||
        !dbus_message_get_args(welcome.get(), nullptr, DBUS_TYPE_STRING, &uniqueName,
                               DBUS_TYPE_INVALID) ||
        !dbus_bus_set_unique_name(connection, uniqueName))
        return nullptr;
    return bus;
}

DBusMessagePointer DeadlineBusConnection::call(DBusMessage &request,
                                               const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired() || !dbus_connection_get_is_connected(m_connection))
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(
        m_connection, &request, millisecondsLeft(deadline), &error);
    dbus_error_free(&error);
    dropUnasked(m_connection);
    return DBusMessagePointer(reply);
}

bool DeadlineBusConnection::send(DBusMessage &message, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired() || !dbus_connection_get_is_connected(m_connection) ||
        !dbus_connection_send(m_connection, &message, nullptr))
        return false;
    // A bus that stopped reading fills the socket: what is left waits for room, by the deadline.
    while (dbus_connection_has_messages_to_send(m_connection)) {
        if (deadline.hasExpired() ||
            !dbus_connection_read_write(m_connection, millisecondsLeft(deadline)))
            return false;
    }
    dropUnasked(m_connection);
    return true;
}

bool DeadlineBusConnection::isConnected() const
{
    return dbus_connection_get_is_connected(m_connection);
}

int DeadlineBusConnection::socket() const
{
    int socket = -1;
    return dbus_connection_get_socket(m_connection, &socket) ? socket : -1;
}

void DeadlineBusConnection::interrupt(int socket)
{
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

std::optional<QByteArray> accessibilityBusAddress(DeadlineBusConnection &session,
                                                  const QDeadlineTimer &deadline)
{
    const QString service = QStringLiteral("org.a11y.Bus");
    const DBusMessagePointer request =
        methodCall(service, QStringLiteral("/org/a11y/bus"), service, QStringLiteral("GetAddress"));
    if (!request)
        return std::nullopt;
    const DBusMessagePointer reply = session.call(*request, deadline);
    const char *address = nullptr;
    if (!reply ||
        !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &address,
                               DBUS_TYPE_INVALID) ||
        !address || !*address)
        return std::nullopt;
    return QByteArray(address);
}

QByteArray sessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // Where a systemd user session keeps it when nothing says otherwise.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFile::exists(QString::fromLocal8Bit(runtime + "/bus")))
        return "unix:path=" + runtime + "/bus";
    return {};
}

} // namespace pellora
