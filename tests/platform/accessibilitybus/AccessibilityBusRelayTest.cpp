// The relay between one client and a real bus daemon of the test's own: what the two say to
// each other passes both ways; a daemon that stops (SIGSTOP) ends the client's connection, so
// that its waits end at once instead of after libdbus's 25 s, in the handshake and after it.
#include "platform/accessibilitybus/AccessibilityBusRelay.h"

#include "support/EventLoop.h"
#include "support/PrivateSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellora {
namespace {

using test::processEventsUntil;

const QString objectPath = u"/test/Relayed"_qs;
const QString interfaceName = u"test.Relayed"_qs;
// libdbus's own limit for a call: what a client waits with no relay.
constexpr int libdbusCallLimit = 25'000;
// Well past the relay's 1.5 s and well short of libdbus's limit.
constexpr qint64 longestEnd = 10'000;

// An object the relayed client serves: it echoes a call's arguments back, or answers "Fail"
// with an error.
class EchoObject final : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusConnection(connection)
            .send(message.member() == u"Fail"_qs
                      ? message.createErrorReply(u"test.Relayed.Error.Failed"_qs, u"failed"_qs)
                      : message.createReply(message.arguments()));
        return true;
    }
};

// Collects the signals of one name that reach a connection.
class SignalCatcher final : public QObject {
    Q_OBJECT

public:
    SignalCatcher(QDBusConnection connection, const QString &name)
    {
        connection.connect({}, objectPath, interfaceName, name, this, SLOT(onSignal(QDBusMessage)));
    }
    QList<QVariantList> caught;

private Q_SLOTS:
    void onSignal(const QDBusMessage &message) { caught.append(message.arguments()); }
};

class AccessibilityBusRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        relay = AccessibilityBusRelay::start(bus.busAddress().toUtf8());
        ASSERT_TRUE(relay);
    }

    void TearDown() override
    {
        // A stopped daemon is let go before it is killed.
        bus.signalBus(SIGCONT);
        for (const QString &name : {relayedName, directName})
            QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection connectThroughRelay()
    {
        return QDBusConnection::connectToBus(QString::fromUtf8(relay->address()), relayedName);
    }
    QDBusConnection connectDirectly()
    {
        return QDBusConnection::connectToBus(bus.busAddress(), directName);
    }

    const QString relayedName = u"relayed-"_qs + testName();
    const QString directName = u"direct-"_qs + testName();
    test::PrivateSession bus{test::PrivateSession::Parts::bus};
    std::unique_ptr<AccessibilityBusRelay> relay;

private:
    static QString testName()
    {
        return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
};

QDBusMessage callOf(const QString &service, const QString &member, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, member);
    call.setArguments(arguments);
    return call;
}

TEST_F(AccessibilityBusRelayTest, CallsRepliesErrorsAndSignalsPassBothWays)
{
    QDBusConnection relayed = connectThroughRelay();
    QDBusConnection direct = connectDirectly();
    ASSERT_TRUE(relayed.isConnected()) << relayed.lastError().message().toStdString();
    ASSERT_TRUE(direct.isConnected());
    EchoObject relayedObject;
    EchoObject directObject;
    ASSERT_TRUE(relayed.registerVirtualObject(objectPath, &relayedObject));
    ASSERT_TRUE(direct.registerVirtualObject(objectPath, &directObject));
    SignalCatcher heardThroughRelay(relayed, u"Told"_qs);
    SignalCatcher heardDirectly(direct, u"Told"_qs);

    // A big argument, many times the relay's reads.
    const QString big(300'000, u'x');
    const QVariantList arguments{u"word"_qs, big, QVariant::fromValue(quint64(1) << 40)};
    // The caller's calls into the callee come back echoed, or failed.
    const auto expectCallsAnswered = [&](QDBusConnection &caller, const QDBusConnection &callee) {
        const QDBusMessage echoed = caller.call(callOf(callee.baseService(), u"Echo"_qs, arguments),
                                                QDBus::BlockWithGui, 5000);
        EXPECT_EQ(echoed.type(), QDBusMessage::ReplyMessage) << echoed.errorMessage().toStdString();
        EXPECT_EQ(echoed.arguments(), arguments);
        const QDBusMessage failed =
            caller.call(callOf(callee.baseService(), u"Fail"_qs, {}), QDBus::BlockWithGui, 5000);
        EXPECT_EQ(failed.errorName(), u"test.Relayed.Error.Failed"_qs);
    };
    {
        SCOPED_TRACE("from the relayed client, to the bus daemon and to another client");
        EXPECT_TRUE(relayed.baseService().startsWith(u':'));
        EXPECT_TRUE(relayed.interface()->isServiceRegistered(direct.baseService()));
        expectCallsAnswered(relayed, direct);
    }
    {
        SCOPED_TRACE("from another client into the relayed one");
        expectCallsAnswered(direct, relayed);
    }
    {
        SCOPED_TRACE("signals, each way");
        QDBusMessage fromRelayed =
            QDBusMessage::createSignal(objectPath, interfaceName, u"Told"_qs);
        fromRelayed << u"from the relayed client"_qs;
        QDBusMessage fromDirect = QDBusMessage::createSignal(objectPath, interfaceName, u"Told"_qs);
        fromDirect << u"from another client"_qs;
        ASSERT_TRUE(relayed.send(fromRelayed));
        ASSERT_TRUE(direct.send(fromDirect));
        EXPECT_TRUE(processEventsUntil([&] {
            return heardThroughRelay.caught.size() == 2 && heardDirectly.caught.size() == 2;
        }));
    }
    EXPECT_TRUE(relayed.isConnected());
}

// A call that waits on the bus, with libdbus's own limit, and how long it waited.
struct TimedCall {
    QDBusMessage reply;
    qint64 milliseconds = 0;
};

TimedCall callWithTheLongestWait(QDBusConnection &connection, const QDBusMessage &call)
{
    QElapsedTimer waited;
    waited.start();
    TimedCall timed;
    timed.reply = connection.call(call, QDBus::Block, libdbusCallLimit);
    timed.milliseconds = waited.elapsed();
    return timed;
}

QDBusMessage busCall(const QString &member)
{
    return QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs,
                                          u"org.freedesktop.DBus"_qs, member);
}

// The call that registers an application with the accessibility registry.
QDBusMessage registration()
{
    return QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_qs,
                                          u"/org/a11y/atspi/accessible/root"_qs,
                                          u"org.a11y.atspi.Socket"_qs, u"Embed"_qs);
}

// Before the client has registered with the accessibility registry, a stopped bus is stood in
// for: each call gets an error at once, and the connection lasts until the registration's
// answer. (The toolkit's bridge watches names on its connection until then, and a connection
// that ends meanwhile ends the process.)
TEST_F(AccessibilityBusRelayTest, AStoppedBusIsStoodInForUntilTheClientHasRegistered)
{
    QDBusConnection relayed = connectThroughRelay();
    ASSERT_TRUE(relayed.isConnected());
    bus.signalBus(SIGSTOP);
    for (const QDBusMessage &call : {busCall(u"GetId"_qs), busCall(u"ListNames"_qs)}) {
        SCOPED_TRACE(call.member().toStdString());
        const TimedCall timed = callWithTheLongestWait(relayed, call);
        EXPECT_EQ(timed.reply.errorName(), u"org.freedesktop.DBus.Error.NoReply"_qs);
        EXPECT_LT(timed.milliseconds, longestEnd);
        EXPECT_TRUE(relayed.isConnected());
    }
    const TimedCall registered = callWithTheLongestWait(relayed, registration());
    EXPECT_EQ(registered.reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(registered.milliseconds, longestEnd);
    EXPECT_TRUE(processEventsUntil([&] { return !relayed.isConnected(); }));
}

// Once it has registered, the client's connection ends as soon as the bus stops.
TEST_F(AccessibilityBusRelayTest, AStoppedBusEndsTheConnectionOfARegisteredClient)
{
    QDBusConnection relayed = connectThroughRelay();
    QDBusConnection registry = connectDirectly();
    ASSERT_TRUE(relayed.isConnected());
    EchoObject registryObject;
    ASSERT_TRUE(
        registry.registerVirtualObject(u"/org/a11y/atspi/accessible/root"_qs, &registryObject));
    ASSERT_TRUE(registry.registerService(u"org.a11y.atspi.Registry"_qs));
    ASSERT_EQ(relayed.call(registration(), QDBus::BlockWithGui, 5000).type(),
              QDBusMessage::ReplyMessage);
    bus.signalBus(SIGSTOP);
    const TimedCall timed = callWithTheLongestWait(relayed, busCall(u"GetId"_qs));
    EXPECT_EQ(timed.reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(timed.milliseconds, longestEnd);
    EXPECT_TRUE(processEventsUntil([&] { return !relayed.isConnected(); }));
}

// A bus that stops reading is left as one that stops answering: a call queued behind more than
// the sockets and the relay hold gets its error as soon.
TEST_F(AccessibilityBusRelayTest, ABusThatStopsReadingIsStoodInForToo)
{
    QDBusConnection relayed = connectThroughRelay();
    ASSERT_TRUE(relayed.isConnected());
    bus.signalBus(SIGSTOP);
    QDBusMessage told = QDBusMessage::createSignal(objectPath, interfaceName, u"Told"_qs);
    told << QString(1 << 20, u'x');
    for (int signal = 0; signal < 8; ++signal)
        ASSERT_TRUE(relayed.send(told));
    const TimedCall timed = callWithTheLongestWait(relayed, busCall(u"GetId"_qs));
    EXPECT_EQ(timed.reply.errorName(), u"org.freedesktop.DBus.Error.NoReply"_qs);
    EXPECT_LT(timed.milliseconds, longestEnd);
}

TEST_F(AccessibilityBusRelayTest, AStoppedBusEndsTheHandshakeAtOnce)
{
    bus.signalBus(SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    const QDBusConnection relayed = connectThroughRelay();
    EXPECT_FALSE(relayed.isConnected());
    EXPECT_LT(waited.elapsed(), longestEnd);
}

TEST_F(AccessibilityBusRelayTest, TakesOneConnectionInAFolderOfItsOwnAndLeavesNothingBehind)
{
    const QByteArray address = relay->address();
    ASSERT_TRUE(address.startsWith("unix:path="));
    const QString socketPath = QString::fromUtf8(address.mid(int(qstrlen("unix:path="))));
    const QFileInfo folder(QFileInfo(socketPath).path());
    EXPECT_EQ(folder.permissions() & 0x0077, 0) << "others may enter the relay's folder";

    QDBusConnection relayed = connectThroughRelay();
    ASSERT_TRUE(relayed.isConnected());
    EXPECT_FALSE(QFileInfo::exists(socketPath));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath()));
    const QDBusConnection second =
        QDBusConnection::connectToBus(QString::fromUtf8(address), u"second"_qs);
    EXPECT_FALSE(second.isConnected());
    QDBusConnection::disconnectFromBus(u"second"_qs);
    EXPECT_TRUE(relayed.interface()->isServiceRegistered(relayed.baseService()));
}

// Connects to the socket as another user and waits, up to 5 s, for the relay to close the
// connection: the exit status of a child process, 0 when it was closed.
int connectionOfAnotherUserEnds(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0 ||
            ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            ::_exit(2);
        pollfd closed{socket, POLLIN, 0};
        char byte = 0;
        ::_exit(::poll(&closed, 1, 5000) == 1 && ::read(socket, &byte, 1) == 0 ? 0 : 1);
    }
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

TEST_F(AccessibilityBusRelayTest, TakesNoOtherUsersConnection)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a connection of another user's needs root to make";
    // A relay whose folder lies where another user can reach it (a session's runtime folder is
    // its user's alone).
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    const QByteArray sessionRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    relay = AccessibilityBusRelay::start(bus.busAddress().toUtf8());
    qputenv("XDG_RUNTIME_DIR", sessionRuntime);
    ASSERT_TRUE(relay);
    const QString socketPath = QString::fromUtf8(relay->address().mid(int(qstrlen("unix:path="))));
    // The folder is this user's alone: opened to others, it lets another user reach the socket.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(socketPath).path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0777), 0);
    EXPECT_EQ(connectionOfAnotherUserEnds(socketPath), 0);
    QDBusConnection relayed = connectThroughRelay();
    EXPECT_TRUE(relayed.isConnected());
}

// A bus on an abstract socket, as older accessibility services start it.
TEST(AccessibilityBusRelay, RelaysToABusOnAnAbstractSocket)
{
    const test::PrivateSession bus(
        test::PrivateSession::Parts::bus,
        u"unix:abstract=/tmp/pellora-relay-test-%1"_qs.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(bus.isValid());
    ASSERT_TRUE(bus.busAddress().startsWith(u"unix:abstract="_qs));
    const std::unique_ptr<AccessibilityBusRelay> relay =
        AccessibilityBusRelay::start(bus.busAddress().toUtf8());
    ASSERT_TRUE(relay);
    {
        QDBusConnection relayed =
            QDBusConnection::connectToBus(QString::fromUtf8(relay->address()), u"abstract"_qs);
        ASSERT_TRUE(relayed.isConnected());
        EXPECT_TRUE(relayed.interface()->isServiceRegistered(relayed.baseService()));
    }
    QDBusConnection::disconnectFromBus(u"abstract"_qs);
}

TEST_F(AccessibilityBusRelayTest, RelaysOnlyToAUnixSocket)
{
    for (const QByteArray &address :
         {QByteArray("tcp:host=localhost,port=4000"), QByteArray("unixexec:path=/bin/true"),
          QByteArray("unix:tmpdir=/tmp"), QByteArray("not an address"), QByteArray()}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(AccessibilityBusRelay::start(address));
    }
}

// Ending the relay, the client's connection ends, and the end waits on nothing.
TEST_F(AccessibilityBusRelayTest, ItsEndEndsTheConnectionWithoutWaitingOnTheBus)
{
    QDBusConnection relayed = connectThroughRelay();
    ASSERT_TRUE(relayed.isConnected());
    bus.signalBus(SIGSTOP);
    relay.reset();
    EXPECT_TRUE(processEventsUntil([&] { return !relayed.isConnected(); }));
}

} // namespace
} // namespace pellora

#include "AccessibilityBusRelayTest.moc"
