#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace pellora {

struct AccessibilityBusSenderChannel;

// An announcement event as it goes on the accessibility bus: the object it comes from, its
// live level and its text.
struct AccessibilityBusAnnouncement {
    QString path;
    int level = 0;
    QString text;
};

// Sends announcement events on the accessibility bus over a connection of its own, from a
// thread of its own: the bus may stall, and Qt's connections all share one thread, which a bus
// that accepts the socket and never answers holds up with every other connection of the
// process. Opening the connection (the bus's greeting and the registration) and sending each
// event end by a deadline; a connection whose event did not go out in time is dropped and
// reported lost. What is asked meanwhile waits its turn, in order. The owner's side lives on
// the main thread and never waits for the sending thread, not even at its end.
class AccessibilityBusSender final : public QObject {
    Q_OBJECT

public:
    explicit AccessibilityBusSender(int deadlineMilliseconds, QObject *parent = nullptr);
    ~AccessibilityBusSender() override;

    // Connects to the bus at `address`, dropping any connection before; opened() tells how it
    // went.
    void open(const QByteArray &address);
    // Whether the last connection opened and has not been lost since.
    bool isConnected() const { return m_connected; }
    // Sends the event on the open connection; dropped when there is none by the time its turn
    // comes.
    void send(const AccessibilityBusAnnouncement &announcement);
    void close();

Q_SIGNALS:
    void opened(bool connected);
    // The connection ended, or an event did not go out by its deadline.
    void lost();

private:
    friend struct AccessibilityBusSenderChannel;

    void onOpened(quint64 attempt, bool connected);
    void onLost(quint64 attempt);

    std::shared_ptr<AccessibilityBusSenderChannel> m_channel;
    quint64 m_attempt = 0;
    bool m_connected = false;
};

} // namespace pellora
