#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct DBusConnection;
struct DBusMessage;

namespace pellora {

struct DBusMessageRelease {
    void operator()(DBusMessage *message) const;
};
using DBusMessagePointer = std::unique_ptr<DBusMessage, DBusMessageRelease>;

// A private connection to one D-Bus bus, through libdbus, for the one thread that uses it.
// Nothing else of the process shares its thread or its queue (Qt's connections all run on one
// shared thread, which a bus that accepts the socket and never answers stalls, the session bus
// included). Every wait on it ends by a deadline, the handshake and the registration with the
// bus included. Another thread may cut it short with interrupt().
class DeadlineBusConnection {
public:
    // Connects and registers with the bus by the deadline; none when that fails.
    static std::unique_ptr<DeadlineBusConnection> open(const QByteArray &address,
                                                       const QDeadlineTimer &deadline);
    ~DeadlineBusConnection();
    DeadlineBusConnection(const DeadlineBusConnection &) = delete;
    DeadlineBusConnection &operator=(const DeadlineBusConnection &) = delete;

    // Sends the call and waits for its reply until the deadline; none when the reply is an
    // error, does not come in time, or the connection is gone.
    DBusMessagePointer call(DBusMessage &request, const QDeadlineTimer &deadline);
    // Sends the message (a signal, say) and waits until it has gone out to the bus, until the
    // deadline; false when it has not gone out by then or the connection is gone.
    bool send(DBusMessage &message, const QDeadlineTimer &deadline);
    bool isConnected() const;
    // The connection's socket, for interrupt(); -1 when it has none.
    int socket() const;
    // Ends every wait on the connection whose socket this is, from any thread: the socket is
    // shut down, so the connection ends too.
    static void interrupt(int socket);

private:
    explicit DeadlineBusConnection(DBusConnection *connection);
    // Writes and reads until done() holds; false when the deadline passes or the connection
    // ends first.
    bool waitUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline);

    DBusConnection *m_connection;
};

// The address of the session bus this process was started in; empty when none is known.
QByteArray sessionBusAddress();

// A method call; none when it cannot be made (a name that is not valid for D-Bus).
DBusMessagePointer methodCall(const QString &service, const QString &path,
                              const QString &interface, const QString &method);

// The accessibility bus's address, as the session bus's accessibility service gives it; none
// when the service does not answer by the deadline or gives no address.
std::optional<QByteArray> accessibilityBusAddress(DeadlineBusConnection &session,
                                                  const QDeadlineTimer &deadline);

} // namespace pellora
