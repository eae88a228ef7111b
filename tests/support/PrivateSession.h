#pragma once

#include <QProcess>
#include <QString>

namespace pellora::test {

// An X server and a session bus of the test's own (or either alone), which it can take away as a
// logout does. Whatever still runs is killed when it goes.
class PrivateSession {
public:
    // What to start: the X server alone, the server and a bus, or a bus alone.
    enum class Parts { server, serverAndBus, bus };

    // The bus listens where its configuration says, or at `busListenAddress` when one is given.
    explicit PrivateSession(Parts parts = Parts::serverAndBus,
                            const QString &busListenAddress = {});
    ~PrivateSession();
    PrivateSession(const PrivateSession &) = delete;
    PrivateSession &operator=(const PrivateSession &) = delete;

    // Whether everything asked for runs and can be reached.
    bool isValid() const { return m_valid; }
    // The server's name (":61") and the bus's address, for DISPLAY and DBUS_SESSION_BUS_ADDRESS.
    QString display() const { return m_display; }
    QString busAddress() const { return m_busAddress; }

    // Ends the server as a logout does (SIGTERM: it closes every client's connection) and
    // waits for it; the bus the same way, as the session manager ends it.
    bool endServer();
    // Sends the signal now, without waiting: from any thread.
    void signalServer(int signalNumber) const;
    void signalBus(int signalNumber) const;

private:
    bool startServer();
    bool startBus(const QString &listenAddress);

    QProcess m_server;
    QProcess m_bus;
    qint64 m_serverId = 0;
    qint64 m_busId = 0;
    QString m_display;
    QString m_busAddress;
    bool m_valid = false;
};

} // namespace pellora::test
