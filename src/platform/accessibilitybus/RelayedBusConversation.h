#pragma once

#include "platform/accessibilitybus/DBusMessageFramer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellora {

// One client's conversation with a D-Bus bus, as a relay between the two sees it: what the
// client sends that the bus has yet to answer, so that a bus that stops answering can be told
// from one that is only quiet. The handshake's lines are passed on as they are, but for the
// client's offer to pass file descriptors, which is declined here (the relay passes none); after
// the client's BEGIN, messages in both directions pass unchanged. The bus owes an answer to each
// line of the client's handshake and to each method call that expects a reply.
//
// A bus that stops answering can be replaced, once the handshake is over and between two of
// its messages: every call the bus owes an answer, and every call after, is then answered at
// once with an error, as from a bus where nobody answers, and nothing else reaches the client.
class RelayedBusConversation {
public:
    using Clock = std::chrono::steady_clock;
    // The longest line of a handshake: libdbus's own is far shorter.
    static constexpr std::size_t maximumLineLength = 16 * 1024;

    // Bytes from the client: what goes on to the bus is appended to `toBus`, any answer of the
    // relay's own to `toClient`. False when they are not what a D-Bus client sends.
    bool fromClient(std::string_view bytes, Clock::time_point now, std::string &toBus,
                    std::string &toClient);
    // Bytes from the bus, appended to `toClient`. False when they are not what a bus sends.
    bool fromBus(std::string_view bytes, std::string &toClient);

    // Since when the bus has owed the oldest answer it still owes; none while it owes none.
    std::optional<Clock::time_point> owedSince() const;

    // Answers in the bus's place from now on, appending the answers it owes to `toClient`;
    // false when the conversation is in the handshake or in the middle of a message from the bus.
    bool replaceBus(std::string &toClient);
    bool isBusReplaced() const { return m_busReplaced; }
    // Whether the client has had the answer to its registration with the accessibility
    // registry (the registry's Embed), from the bus or in its place.
    bool hasRegistered() const { return m_registered; }

private:
    // An answer owed to one line of the client's handshake, by the bus or by the relay.
    struct OwedLine {
        bool byRelay = false;
        Clock::time_point since;
    };

    bool handshakeLineFromClient(std::string_view line, Clock::time_point now, std::string &toBus);
    void answerDeclinedOffers(std::string &toClient);
    bool busSendsMessages() const { return m_clientBegan && m_owedLines.empty(); }
    void callFromClient(const DBusMessageHeader &call, Clock::time_point now,
                        std::string &toClient);
    void answered(std::uint32_t serial);
    void answerInBusPlace(std::uint32_t serial, std::string &toClient);

    // Appends the bytes up to the end of a line to `line`: the rest is left in `bytes`. True
    // once the line is whole.
    static bool takeLine(std::string_view &bytes, std::string &line);

    bool m_nulByteSeen = false;
    bool m_clientBegan = false;
    std::string m_clientLine;
    std::string m_busLine;
    std::deque<OwedLine> m_owedLines;
    DBusMessageFramer m_clientMessages;
    DBusMessageFramer m_busMessages;
    // The client's calls awaiting their replies, by serial.
    std::map<std::uint32_t, Clock::time_point> m_owedCalls;
    std::optional<std::uint32_t> m_registrationCall;
    bool m_registered = false;
    bool m_busReplaced = false;
    // The serial of the last message sent in the bus's place.
    std::uint32_t m_ownSerial = 0;
};

} // namespace pellora
