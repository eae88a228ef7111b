#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include "support/PrivateSession.h"

#include <QElapsedTimer>
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <csignal>

namespace pellora {
namespace {

DBusMessagePointer busCall(const char *method)
{
    return methodCall(QStringLiteral(DBUS_SERVICE_DBUS), QStringLiteral(DBUS_PATH_DBUS),
                      QStringLiteral(DBUS_INTERFACE_DBUS), QString::fromLatin1(method));
}

// A call whose message is far larger than a socket's buffer holds: it can only go out while
// the bus reads.
DBusMessagePointer largeCall()
{
    DBusMessagePointer call = busCall("NameHasOwner");
    const std::string name(8 << 20, 'a');
    const char *text = name.c_str();
    dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    return call;
}

class DeadlineBusConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.isValid()) << "dbus-daemon did not start";
        bus = DeadlineBusConnection::open(daemon.busAddress().toUtf8(), QDeadlineTimer(5'000));
        ASSERT_TRUE(bus);
    }

    // A stopped daemon is let go before it is killed.
    void TearDown() override { daemon.signalBus(SIGCONT); }

    test::PrivateSession daemon{test::PrivateSession::Parts::bus};
    std::unique_ptr<DeadlineBusConnection> bus;
};

TEST_F(DeadlineBusConnectionTest, AnswersComeBackAndErrorsComeBackAsNone)
{
    const DBusMessagePointer id = bus->call(*busCall("GetId"), QDeadlineTimer(5'000));
    ASSERT_TRUE(id);
    EXPECT_EQ(dbus_message_get_type(id.get()), DBUS_MESSAGE_TYPE_METHOD_RETURN);
    EXPECT_FALSE(bus->call(*busCall("NoSuchMethod"), QDeadlineTimer(5'000)));
    // The connection goes on after an error.
    EXPECT_TRUE(bus->call(*busCall("GetId"), QDeadlineTimer(5'000)));
}

TEST_F(DeadlineBusConnectionTest, ABusThatStoppedReadingHoldsNoWaitPastItsDeadline)
{
    daemon.signalBus(SIGSTOP);
    for (const bool asCall : {true, false}) {
        SCOPED_TRACE(asCall ? "a call" : "a message sent");
        const DBusMessagePointer message = largeCall();
        QElapsedTimer waited;
        waited.start();
        const QDeadlineTimer deadline(500);
        if (asCall)
            EXPECT_FALSE(bus->call(*message, deadline));
        else
            EXPECT_FALSE(bus->send(*message, deadline));
        EXPECT_LT(waited.elapsed(), 2'000);
    }
}

} // namespace
} // namespace pellora
