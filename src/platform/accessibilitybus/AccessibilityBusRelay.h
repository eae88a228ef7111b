#pragma once

#include <QByteArray>

#include <chrono>
#include <memory>
#include <thread>

namespace pellora {

struct AccessibilityBusRelayState;

// A relay between one client of this process (the toolkit's accessibility bridge) and the
// accessibility bus, which stands in for the bus once the bus leaves the client waiting too
// long. A libdbus client waits on its bus without an end of its own choosing (its registration
// with the bus, a call made on the main thread), and its connection cannot be cut from another
// thread; an answer, or an ordinary end of the connection, ends its wait at once.
//
// It listens on a socket of its own in a private folder (0700, in XDG_RUNTIME_DIR or else the
// temporary folder), takes one connection, from this user only, and connects it to the bus:
// over a Unix socket, by path or abstract name. The handshake passes through, but for the offer
// to pass file descriptors, which is declined; then the messages pass unchanged, both ways.
// When the bus leaves a line of the handshake or a call unanswered for `answerTime`, stops
// reading what is sent to it for as long, sends what is not D-Bus or goes, the relay leaves it: in
// the handshake the client's connection ends; after it, every call the bus owes and every call
// after gets an error at once, and the connection ends once the client has had the answer to its
// registration with the accessibility registry (see RelayedBusConversation). The relay runs on
// a thread of its own that never waits on either side; its end waits on neither.
class AccessibilityBusRelay {
public:
    static constexpr std::chrono::milliseconds defaultAnswerTime{1500};

    // Relays to the bus at `busAddress`; none when the address is not one of a Unix socket or
    // the relay's socket cannot be made.
    static std::unique_ptr<AccessibilityBusRelay>
    start(const QByteArray &busAddress, std::chrono::milliseconds answerTime = defaultAnswerTime);
    ~AccessibilityBusRelay();
    AccessibilityBusRelay(const AccessibilityBusRelay &) = delete;
    AccessibilityBusRelay &operator=(const AccessibilityBusRelay &) = delete;

    // The address to give the client ("unix:path=...").
    QByteArray address() const { return m_address; }

private:
    AccessibilityBusRelay(std::unique_ptr<AccessibilityBusRelayState> state, QByteArray address);

    std::unique_ptr<AccessibilityBusRelayState> m_state;
    QByteArray m_address;
    std::thread m_thread;
};

} // namespace pellora
