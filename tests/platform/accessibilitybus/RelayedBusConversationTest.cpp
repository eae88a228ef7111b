// The relay's reading of a D-Bus conversation, fed with messages that libdbus itself marshals:
// where each message ends whatever the pieces it comes in, which calls the bus owes answers to,
// the handshake with the offer of file descriptors declined in its turn, what is not D-Bus, and
// the answers given in the bus's place.
#include "platform/accessibilitybus/RelayedBusConversation.h"

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellora {
namespace {

using Clock = RelayedBusConversation::Clock;

using Message = DBusMessagePointer;

std::string marshalled(DBusMessage *message, std::uint32_t serial)
{
    dbus_message_set_serial(message, serial);
    char *bytes = nullptr;
    int length = 0;
    EXPECT_TRUE(dbus_message_marshal(message, &bytes, &length));
    std::string wire(bytes, std::size_t(length));
    dbus_free(bytes);
    return wire;
}

// A method return in big-endian order, which libdbus marshals only on such machines.
std::string bigEndianAnswer(std::uint8_t serial, std::uint8_t replySerial)
{
    const char bytes[] = {'B', 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, char(serial), 0, 0, 0, 8,
                          // REPLY_SERIAL, signature "u", the serial.
                          5, 1, 'u', 0, 0, 0, 0, char(replySerial)};
    return std::string(bytes, sizeof bytes);
}

std::string call(std::uint32_t serial, const char *interface = "test.Calls",
                 const char *member = "Call", bool noReply = false)
{
    const Message message(dbus_message_new_method_call("test.Peer", "/test", interface, member));
    // A body long enough to come in several pieces.
    const std::string text(3000, 'x');
    const char *argument = text.c_str();
    dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(message.get(), noReply);
    return marshalled(message.get(), serial);
}

std::string answer(std::uint32_t serial, std::uint32_t replySerial, bool asError = false)
{
    const Message message(
        dbus_message_new(asError ? DBUS_MESSAGE_TYPE_ERROR : DBUS_MESSAGE_TYPE_METHOD_RETURN));
    if (asError)
        dbus_message_set_error_name(message.get(), "test.Error");
    dbus_message_set_reply_serial(message.get(), replySerial);
    dbus_message_set_sender(message.get(), ":1.7");
    // A header field of a type nothing here reads, which is passed over.
    dbus_message_set_destination(message.get(), ":1.9");
    return marshalled(message.get(), serial);
}

std::string signal(std::uint32_t serial)
{
    const Message message(dbus_message_new_signal("/test", "test.Calls", "Told"));
    return marshalled(message.get(), serial);
}

// A conversation whose handshake is over: the client's lines, the bus's answers.
class ConversationAfterHandshake : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fromClient(std::string(1, '\0') + "AUTH EXTERNAL 30\r\n"));
        ASSERT_TRUE(fromBus("OK 0123456789abcdef0123456789abcdef\r\n"));
        ASSERT_TRUE(fromClient("BEGIN\r\n"));
        toBus.clear();
        toClient.clear();
    }

    // Takes the bytes in pieces of `piece` bytes.
    bool fromClient(const std::string &bytes, std::size_t piece = 1 << 20)
    {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            if (!conversation.fromClient(std::string_view(bytes).substr(at, piece), now, toBus,
                                         toClient))
                return false;
        }
        return true;
    }
    bool fromBus(const std::string &bytes, std::size_t piece = 1 << 20)
    {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            if (!conversation.fromBus(std::string_view(bytes).substr(at, piece), toClient))
                return false;
        }
        return true;
    }

    RelayedBusConversation conversation;
    Clock::time_point now = Clock::now();
    std::string toBus;
    std::string toClient;
};

TEST_F(ConversationAfterHandshake, TheBusOwesAnAnswerToEachCallThatExpectsOne)
{
    for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
        SCOPED_TRACE(piece);
        conversation = RelayedBusConversation();
        SetUp();
        const std::string calls =
            call(1) + signal(2) + call(3, "test.Calls", "Quiet", true) + call(4) + answer(5, 9);
        ASSERT_TRUE(fromClient(calls, piece));
        EXPECT_EQ(toBus, calls) << "the client's messages pass unchanged";
        EXPECT_EQ(conversation.owedSince(), now);
        // Answered in either byte order, out of turn, among other messages.
        const std::string answers = answer(10, 4, true) + signal(11) + bigEndianAnswer(12, 1);
        ASSERT_TRUE(fromBus(answers.substr(0, answers.size() - 1), piece));
        EXPECT_EQ(conversation.owedSince(), now) << "the last answer is not whole yet";
        ASSERT_TRUE(fromBus(answers.substr(answers.size() - 1)));
        EXPECT_EQ(toClient, answers);
        EXPECT_EQ(conversation.owedSince(), std::nullopt);
    }
}

TEST_F(ConversationAfterHandshake, WhatIsNotDBusEndsTheConversation)
{
    const std::string good = answer(1, 1);
    const auto changed = [&](std::size_t at, char byte) {
        std::string bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    std::string tooLong = good;
    tooLong[4] = '\xff', tooLong[5] = '\xff', tooLong[6] = '\xff', tooLong[7] = '\x7f';
    std::string withoutReplySerial =
        marshalled(Message(dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN)).get(), 1);
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"an unknown byte order", changed(0, 'x')},
        {"no type", changed(1, '\0')},
        {"another version", changed(3, '\2')},
        {"a body over 128 MiB", tooLong},
        {"a header field cut short", changed(12, '\x05')},
        {"an answer to no call", withoutReplySerial},
    };
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        conversation = RelayedBusConversation();
        SetUp();
        EXPECT_FALSE(fromBus(bytes));
    }
}

TEST_F(ConversationAfterHandshake, InTheBusPlaceEveryCallIsAnsweredAtOnce)
{
    ASSERT_TRUE(fromClient(call(1) + call(2, "org.a11y.atspi.Socket", "Embed")));
    ASSERT_TRUE(fromBus(answer(1, 1)));
    EXPECT_FALSE(conversation.hasRegistered());
    toClient.clear();
    ASSERT_TRUE(conversation.replaceBus(toClient));
    ASSERT_TRUE(fromClient(signal(3) + call(4, "test.Calls", "Quiet", true) + call(5)));
    EXPECT_TRUE(conversation.hasRegistered());
    EXPECT_EQ(conversation.owedSince(), std::nullopt);

    // What reaches the client: errors for 2 and 5, in order.
    std::vector<std::uint32_t> answered;
    DBusMessageFramer framer;
    ASSERT_TRUE(framer.take(toClient, [&](const DBusMessageHeader &message) {
        EXPECT_TRUE(message.isAnswer());
        answered.push_back(*message.replySerial);
    }));
    EXPECT_EQ(answered, (std::vector<std::uint32_t>{2, 5}));
    DBusError error;
    dbus_error_init(&error);
    const Message reply(dbus_message_demarshal(
        toClient.data(), dbus_message_demarshal_bytes_needed(toClient.data(), 16), &error));
    ASSERT_TRUE(reply) << error.message;
    EXPECT_STREQ(dbus_message_get_error_name(reply.get()), DBUS_ERROR_NO_REPLY);
    dbus_error_free(&error);
}

TEST_F(ConversationAfterHandshake, TheBusIsNotReplacedInTheMiddleOfAMessage)
{
    ASSERT_TRUE(fromClient(call(1)));
    const std::string reply = answer(1, 1);
    ASSERT_TRUE(fromBus(reply.substr(0, 20)));
    EXPECT_FALSE(conversation.replaceBus(toClient));
}

TEST(RelayedBusConversation, DeclinesTheOfferOfFileDescriptorsInItsTurn)
{
    RelayedBusConversation conversation;
    std::string toBus;
    std::string toClient;
    const Clock::time_point now = Clock::now();
    // Everything at once, as some clients send it: the offer's answer waits for the bus's
    // answer to the line before it.
    ASSERT_TRUE(conversation.fromClient(
        std::string(1, '\0') + "AUTH EXTERNAL 30\r\nNEGOTIATE_UNIX_FD\r\nBEGIN\r\n" + call(1), now,
        toBus, toClient));
    EXPECT_EQ(toBus, std::string(1, '\0') + "AUTH EXTERNAL 30\r\nBEGIN\r\n" + call(1));
    EXPECT_EQ(toClient, "");
    EXPECT_EQ(conversation.owedSince(), now);
    EXPECT_FALSE(conversation.replaceBus(toClient)) << "in the handshake";
    ASSERT_TRUE(
        conversation.fromBus("OK 0123456789abcdef0123456789abcdef\r\n" + answer(1, 1), toClient));
    EXPECT_EQ(toClient, "OK 0123456789abcdef0123456789abcdef\r\n"
                        "ERROR file descriptors are not passed here\r\n" +
                            answer(1, 1));
    EXPECT_EQ(conversation.owedSince(), std::nullopt);
}

TEST(RelayedBusConversation, RefusesWhatNoClientOrBusSends)
{
    RelayedBusConversation conversation;
    std::string toBus;
    std::string toClient;
    EXPECT_FALSE(conversation.fromClient("AUTH EXTERNAL 30\r\n", Clock::now(), toBus, toClient))
        << "no nul byte first";
    RelayedBusConversation unasked;
    EXPECT_FALSE(unasked.fromBus("OK 0123\r\n", toClient)) << "a line nobody asked for";
    RelayedBusConversation endless;
    EXPECT_FALSE(endless.fromClient(std::string(1, '\0') + std::string(20'000, 'A'), Clock::now(),
                                    toBus, toClient))
        << "a line with no end";
}

} // namespace
} // namespace pellora
