#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <dbus/dbus.h>
#include <sys/socket.h>

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <functional>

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
    if (!bus->waitUntil([&] { return bool(dbus_connection_get_is_authenticated(connection)); },
                        deadline))
        return nullptr;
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
    // Not libdbus's send_with_reply_and_block: before it waits for the reply by the deadline, it
    // waits for the call to go out with no deadline at all, forever when the bus stopped reading
    // and the socket is full.
    dbus_uint32_t serial = 0;
    if (deadline.hasExpired() || !dbus_connection_get_is_connected(m_connection) ||
        !dbus_connection_send(m_connection, &request, &serial))
        return nullptr;
    DBusMessagePointer reply;
    const auto answered = [&] {
        while (DBusMessage *message = dbus_connection_pop_message(m_connection)) {
            const int type = dbus_message_get_type(message);
            if ((type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
                dbus_message_get_reply_serial(message) == serial) {
                if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN)
                    reply.reset(message);
                else
                    dbus_message_unref(message);
                return true;
            }
            dbus_message_unref(message);
        }
        return false;
    };
    waitUntil(answered, deadline);
    return reply;
}

bool DeadlineBusConnection::send(DBusMessage &message, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired() || !dbus_connection_get_is_connected(m_connection) ||
        !dbus_connection_send(m_connection, &message, nullptr))
        return false;
    // A bus that stopped reading fills the socket: what is left waits for room, by the deadline.
    const bool sent = waitUntil(
        [&] { return !dbus_connection_has_messages_to_send(m_connection); }, deadline);
    dropUnasked(m_connection);
    return sent;
}

bool DeadlineBusConnection::waitUntil(const std::function<bool()> &done,
                                      const QDeadlineTimer &deadline)
{
    // Each turn writes what the socket takes and reads what came, waiting at most until the
    // deadline for either.
    while (!done()) {
        if (deadline.hasExpired() ||
            !dbus_connection_read_write(m_connection, millisecondsLeft(deadline)))
            return false;
    }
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
