#include "platform/accessibilitybus/RelayedBusConversation.h"

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

constexpr std::string_view beginCommand = "BEGIN";
constexpr std::string_view fileDescriptorOffer = "NEGOTIATE_UNIX_FD";
// What the client hears for its offer: as from a bus that passes no file descriptors.
constexpr std::string_view offerDeclined = "ERROR file descriptors are not passed here\r\n";

// The call that registers an application with the accessibility registry.
constexpr std::string_view registrationInterface = "org.a11y.atspi.Socket";
constexpr std::string_view registrationMember = "Embed";

// An error answering the call `replySerial`, as the bus's own, marshalled; empty when it cannot
// be made (no memory).
std::string noReplyError(std::uint32_t serial, std::uint32_t replySerial)
{
    const DBusMessagePointer error(dbus_message_new(DBUS_MESSAGE_TYPE_ERROR));
    const char *text = "The accessibility bus did not answer";
    char *bytes = nullptr;
    int length = 0;
    if (!error || !dbus_message_set_error_name(error.get(), DBUS_ERROR_NO_REPLY) ||
        !dbus_message_set_reply_serial(error.get(), replySerial) ||
        !dbus_message_set_sender(error.get(), DBUS_SERVICE_DBUS) ||
        !dbus_message_append_args(error.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        return {};
    dbus_message_set_no_reply(error.get(), true);
    dbus_message_set_serial(error.get(), serial);
    if (!dbus_message_marshal(error.get(), &bytes, &length))
        return {};
    std::string marshalled(bytes, std::size_t(length));
    dbus_free(bytes);
    return marshalled;
}

std::string_view commandOf(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

bool RelayedBusConversation::takeLine(std::string_view &bytes, std::string &line)
{
    const std::size_t end = bytes.find('\n');
    const std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    line.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    return end != std::string_view::npos;
}

bool RelayedBusConversation::fromClient(std::string_view bytes, Clock::time_point now,
                                        std::string &toBus, std::string &toClient)
{
    while (!bytes.empty()) {
        if (m_clientBegan) {
            if (!m_busReplaced)
                toBus.append(bytes);
            return m_clientMessages.take(bytes, [&](const DBusMessageHeader &message) {
                if (message.expectsReply())
                    callFromClient(message, now, toClient);
            });
        }
        // A client's first byte is a nul, which some systems send with its credentials.
        if (!m_nulByteSeen) {
            if (bytes.front() != '\0')
                return false;
            m_nulByteSeen = true;
            toBus.push_back('\0');
            bytes.remove_prefix(1);
            continue;
        }
        const bool whole = takeLine(bytes, m_clientLine);
        if (m_clientLine.size() > maximumLineLength)
            return false;
        if (!whole)
            break;
        const std::string line = std::exchange(m_clientLine, {});
        if (!handshakeLineFromClient(line, now, toBus))
            return false;
        answerDeclinedOffers(toClient);
    }
    return true;
}

bool RelayedBusConversation::handshakeLineFromClient(std::string_view line, Clock::time_point now,
                                                     std::string &toBus)
{
    const std::string_view command = commandOf(line);
    if (command == beginCommand) {
        toBus.append(line);
        m_clientBegan = true;
        return true;
    }
    if (command == fileDescriptorOffer) {
        m_owedLines.push_back({true, now});
        return true;
    }
    toBus.append(line);
    m_owedLines.push_back({false, now});
    return true;
}

// The relay's answers go out in their turn: after the bus's to the lines sent before them.
void RelayedBusConversation::answerDeclinedOffers(std::string &toClient)
{
    while (!m_owedLines.empty() && m_owedLines.front().byRelay) {
        toClient.append(offerDeclined);
        m_owedLines.pop_front();
    }
}

bool RelayedBusConversation::fromBus(std::string_view bytes, std::string &toClient)
{
    while (!bytes.empty()) {
        if (busSendsMessages()) {
            toClient.append(bytes);
            return m_busMessages.take(bytes, [&](const DBusMessageHeader &message) {
                if (message.isAnswer())
                    answered(*message.replySerial);
            });
        }
        const bool whole = takeLine(bytes, m_busLine);
        if (m_busLine.size() > maximumLineLength)
            return false;
        if (!whole)
            break;
        // Each line of the bus answers the client's oldest line that it has not answered yet.
        if (m_owedLines.empty())
            return false;
        toClient.append(std::exchange(m_busLine, {}));
        m_owedLines.pop_front();
        answerDeclinedOffers(toClient);
    }
    return true;
}

void RelayedBusConversation::callFromClient(const DBusMessageHeader &call, Clock::time_point now,
                                            std::string &toClient)
{
    if (call.interface == registrationInterface && call.member == registrationMember)
        m_registrationCall = call.serial;
    if (m_busReplaced)
        answerInBusPlace(call.serial, toClient);
    else
        m_owedCalls.insert_or_assign(call.serial, now);
}

void RelayedBusConversation::answered(std::uint32_t serial)
{
    m_owedCalls.erase(serial);
    if (serial == m_registrationCall)
        m_registered = true;
}

void RelayedBusConversation::answerInBusPlace(std::uint32_t serial, std::string &toClient)
{
    // Serials count from 1, and wrap round to 1.
    m_ownSerial = m_ownSerial == UINT32_MAX ? 1 : m_ownSerial + 1;
    toClient.append(noReplyError(m_ownSerial, serial));
    answered(serial);
}

bool RelayedBusConversation::replaceBus(std::string &toClient)
{
    if (!busSendsMessages() || !m_busMessages.isBetweenMessages())
        return false;
    m_busReplaced = true;
    while (!m_owedCalls.empty())
        answerInBusPlace(m_owedCalls.begin()->first, toClient);
    return true;
}

std::optional<RelayedBusConversation::Clock::time_point> RelayedBusConversation::owedSince() const
{
    std::optional<Clock::time_point> oldest;
    const auto consider = [&](Clock::time_point since) {
        oldest = oldest ? std::min(*oldest, since) : since;
    };
    // The relay's own answers never wait: only the bus's count.
    for (const OwedLine &line : m_owedLines) {
        if (!line.byRelay) {
            consider(line.since);
            break;
        }
    }
    for (const auto &[serial, since] : m_owedCalls)
        consider(since);
    return oldest;
}

} // namespace pellora
