#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pellora {

// What the header of one D-Bus message says about the conversation it belongs to.
struct DBusMessageHeader {
    enum Type : std::uint8_t { methodCall = 1, methodReturn = 2, error = 3, signal = 4 };
    static constexpr std::uint8_t noReplyExpected = 0x1;

    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::uint32_t serial = 0;
    // The serial of the call a return or an error answers.
    std::optional<std::uint32_t> replySerial;
    // What a call calls; empty when the header does not say.
    std::string interface;
    std::string member;

    bool expectsReply() const { return type == methodCall && !(flags & noReplyExpected); }
    bool isAnswer() const { return type == methodReturn || type == error; }
};

// Finds the messages in one direction of a D-Bus byte stream (after the handshake), taken as it
// comes, in pieces of any size, without holding more of it than one message's header. Each
// message's header is read whole (its fixed part and its fields) and the body only counted.
class DBusMessageFramer {
public:
    // The longest message a bus passes on.
    static constexpr std::uint64_t maximumMessageLength = 128 * 1024 * 1024;
    // The longest header kept to read its fields; real headers are a few hundred bytes.
    static constexpr std::uint32_t maximumHeaderFieldsLength = 64 * 1024;

    // Goes through the bytes, calling `seen` for each message once its header is in; false when
    // the stream does not hold D-Bus messages (or one too long), after which it takes no more.
    bool take(std::string_view bytes, const std::function<void(const DBusMessageHeader &)> &seen);

    // Whether the bytes taken so far end with a whole message.
    bool isBetweenMessages() const { return m_header.empty() && m_bodyLeft == 0; }

    // The header of a whole message (its fixed 16 bytes and its fields); none when malformed.
    static std::optional<DBusMessageHeader> readHeader(std::string_view header);

private:
    std::string m_header;
    // How long the current message's header is known to be: its fixed part, until that is in.
    std::size_t m_headerWanted = 16;
    // Bytes of the current message's body (and the padding before it) still to pass.
    std::uint64_t m_bodyLeft = 0;
    bool m_broken = false;
};

} // namespace pellora
