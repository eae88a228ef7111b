// Announcements on a real accessibility bus: the screen-reader flag of the session, and the
// AT-SPI announcement event a screen reader would hear. A stand-in accessibility service that
// holds its answers shows that the announcer never waits for one.
#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"
#include "services/ScreenReaderAnnouncements.h"
#include "support/EventLoop.h"
#include "support/SilentBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QString realAccessibilityBusAddress()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(busService, busPath, busService, "GetAddress"));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().constFirst().toString()
                                                      : QString();
}

// Hears the announcement events on a bus, as a screen reader would.
class AnnouncementListener : public QObject {
    Q_OBJECT

public:
    struct Heard {
        QString path;
        int level = 0;
        QString text;
    };
    std::vector<Heard> heard;

    ~AnnouncementListener() override
    {
        // A connection kept under its name would hand this one's events to the next listener.
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
    }

    bool listen(const QString &address, const QString &name)
    {
        if (address.isEmpty())
            return false;
        m_name = name;
        m_bus = QDBusConnection::connectToBus(address, name);
        return m_bus.connect({}, {}, "org.a11y.atspi.Event.Object", "Announcement", this,
                             SLOT(onAnnouncement(QDBusMessage)));
    }

private Q_SLOTS:
    void onAnnouncement(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        heard.push_back({message.path(), arguments.value(1).toInt(),
                         arguments.value(3).value<QDBusVariant>().variant().toString()});
    }

private:
    QString m_name;
    QDBusConnection m_bus{QString()};
};

void setScreenReaderEnabled(bool enabled)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, "Set");
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
         << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

class AtSpiAccessibilityAnnouncerTest : public ::testing::Test {
protected:
    AnnouncementListener listener;

    void SetUp() override
    {
        setScreenReaderEnabled(false);
        ASSERT_TRUE(listener.listen(realAccessibilityBusAddress(), "test.listener"));
    }

    static void waitUntilReady(AtSpiAccessibilityAnnouncer &announcer)
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return announcer.isReadyToAnnounce(); }));
    }
};

TEST_F(AtSpiAccessibilityAnnouncerTest, FollowsTheSessionsScreenReaderFlag)
{
    AtSpiAccessibilityAnnouncer announcer;
    EXPECT_FALSE(announcer.isScreenReaderRunning());
    setScreenReaderEnabled(true);
    EXPECT_TRUE(test::processEventsUntil([&] { return announcer.isScreenReaderRunning(); }));
    setScreenReaderEnabled(false);
    EXPECT_TRUE(test::processEventsUntil([&] { return !announcer.isScreenReaderRunning(); }));
}

TEST_F(AtSpiAccessibilityAnnouncerTest, NothingIsAnnouncedWhileNoScreenReaderRuns)
{
    AtSpiAccessibilityAnnouncer &announcer = *AtSpiAccessibilityAnnouncer::shared();
    ASSERT_TRUE(test::processEventsUntil([&] { return !announcer.isScreenReaderRunning(); }));
    announceForScreenReader("Clip saved", AnnouncementPriority::medium);
    // Events from one sender arrive in order: once the later one is heard, the first would
    // have been too.
    setScreenReaderEnabled(true);
    waitUntilReady(announcer);
    announceForScreenReader("Pinned", AnnouncementPriority::medium);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].text, "Pinned");
}

TEST_F(AtSpiAccessibilityAnnouncerTest, WithoutAFocusedWindowTheApplicationAnnounces)
{
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    AtSpiAccessibilityAnnouncer announcer;
    setScreenReaderEnabled(true);
    waitUntilReady(announcer);
    announceForScreenReader("Clip saved", AnnouncementPriority::medium, announcer);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0].path, "/org/a11y/atspi/accessible/root");
    EXPECT_EQ(listener.heard[0].level, AtSpiAccessibilityAnnouncer::politeLevel);
    EXPECT_EQ(listener.heard[0].text, "Clip saved");
}

TEST_F(AtSpiAccessibilityAnnouncerTest, TheFocusedWindowAnnouncesErrorsAssertively)
{
    AtSpiAccessibilityAnnouncer announcer;
    setScreenReaderEnabled(true);
    waitUntilReady(announcer);
    QLabel window("Pellora");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::processEventsUntil([] { return QGuiApplication::focusWindow(); }));
    const QString windowPath = AtSpiAccessibilityAnnouncer::announcementElementPath();
    EXPECT_NE(windowPath, "/org/a11y/atspi/accessible/root");
    announceForScreenReader("Copy failed. The file is missing.", AnnouncementPriority::high,
                            announcer);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0].path, windowPath);
    EXPECT_EQ(listener.heard[0].level, AtSpiAccessibilityAnnouncer::assertiveLevel);
    EXPECT_EQ(listener.heard[0].text, "Copy failed. The file is missing.");
}

// An accessibility service under a name of its own that answers only when the test says so.
// It lives in the test's own thread: an announcer that waited for one of its answers would
// wait in vain.
class HeldAccessibilityService : public QDBusVirtualObject {
public:
    static inline const QString name = QStringLiteral("test.pellora.HeldAccessibilityBus");

    explicit HeldAccessibilityService(QString busAddress)
        : m_busAddress(std::move(busAddress))
    {
        m_connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test.held-service");
        m_connection.registerVirtualObject(busPath, this);
        m_connection.registerService(name);
    }
    ~HeldAccessibilityService() override
    {
        m_connection.unregisterService(name);
        m_connection.unregisterObject(busPath);
        QDBusConnection::disconnectFromBus("test.held-service");
    }

    int flagQuestions = 0;
    int addressQuestions = 0;

    bool hasHeldQuestion() const { return !m_held.empty(); }
    void answerFlag(bool enabled)
    {
        for (const QDBusMessage &question : std::exchange(m_held, {}))
            m_connection.send(question.createReply(
                QVariantMap{{QStringLiteral("ScreenReaderEnabled"), enabled}}));
    }
    void signalFlag(bool enabled) { signalFlagFrom(m_connection, enabled); }
    static void signalFlagFrom(const QDBusConnection &connection, bool enabled)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(busPath, propertiesInterface, "PropertiesChanged");
        signal << QStringLiteral("org.a11y.Status")
               << QVariantMap{{QStringLiteral("ScreenReaderEnabled"), enabled}} << QStringList();
        connection.send(signal);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.member() == QLatin1String("GetAll")) {
            ++flagQuestions;
            message.setDelayedReply(true);
            m_held.push_back(message);
            return true;
        }
        if (message.member() == QLatin1String("GetAddress")) {
            ++addressQuestions;
            m_connection.send(message.createReply(m_busAddress));
            return true;
        }
        return false;
    }

private:
    QString m_busAddress;
    QDBusConnection m_connection{QString()};
    std::vector<QDBusMessage> m_held;
};

TEST(AtSpiAccessibilityAnnouncerWaitingTest, NeverWaitsForTheServiceAndFollowsItsSignals)
{
    // The stand-in names the session bus as the accessibility bus; the toolkit's bridge is
    // left out, so what is heard there came through the announcer's own connection.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    AnnouncementListener listener;
    ASSERT_TRUE(listener.listen(address, "test.session-listener"));
    HeldAccessibilityService service(address);

    AtSpiAccessibilityAnnouncer announcer(AtSpiAccessibilityAnnouncer::Endpoints{
        .busService = HeldAccessibilityService::name, .toolkitConnectionName = QString()});
    ASSERT_TRUE(test::processEventsUntil([&] { return service.hasHeldQuestion(); }));
    // Asked while the question is unanswered: the known flag, at once.
    EXPECT_FALSE(announcer.isScreenReaderRunning());
    announceForScreenReader("Clip saved", AnnouncementPriority::medium, announcer);
    EXPECT_EQ(service.flagQuestions, 1);

    service.answerFlag(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return announcer.isReadyToAnnounce(); }));
    EXPECT_EQ(service.addressQuestions, 1);
    announceForScreenReader("Pinned", AnnouncementPriority::high, announcer);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].text, "Pinned");
    EXPECT_EQ(listener.heard[0].path, "/org/a11y/atspi/accessible/root");
    EXPECT_EQ(listener.heard[0].level, AtSpiAccessibilityAnnouncer::assertiveLevel);

    // Changes come by signal, and only from the service itself; nothing is asked again.
    const int questionsSoFar = service.flagQuestions;
    std::vector<bool> changes;
    QObject::connect(&announcer, &AtSpiAccessibilityAnnouncer::screenReaderRunningChanged,
                     [&](bool running) { changes.push_back(running); });
    QDBusConnection stranger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test.stranger");
    // A stranger's signal, then a round trip that makes sure the bus has passed it on before
    // anything the service sends next.
    const auto strangerSays = [&](bool enabled) {
        HeldAccessibilityService::signalFlagFrom(stranger, enabled);
        stranger.call(QDBusMessage::createMethodCall(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping"));
    };
    strangerSays(false);
    service.signalFlag(true); // no change, unless the stranger was believed
    service.signalFlag(false);
    ASSERT_TRUE(test::processEventsUntil([&] { return !announcer.isScreenReaderRunning(); }));
    strangerSays(true);
    service.signalFlag(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return announcer.isScreenReaderRunning(); }));
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(service.flagQuestions, questionsSoFar);
    QDBusConnection::disconnectFromBus("test.stranger");
}

TEST(AtSpiAccessibilityAnnouncerWaitingTest, AStalledAccessibilityBusHoldsUpNoOtherConnection)
{
    // The stand-in names a bus that takes the announcer's connection and never greets it.
    test::SilentBus stalled;
    ASSERT_TRUE(stalled.isListening());
    HeldAccessibilityService service(stalled.address());
    AtSpiAccessibilityAnnouncer announcer(AtSpiAccessibilityAnnouncer::Endpoints{
        .busService = HeldAccessibilityService::name, .toolkitConnectionName = QString()});
    ASSERT_TRUE(test::processEventsUntil([&] { return service.hasHeldQuestion(); }));
    service.answerFlag(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return stalled.hasCaller(); }));

    // While the announcer's connection waits for the greeting, the session bus answers as ever.
    QElapsedTimer answered;
    answered.start();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.Peer", "Ping"),
        QDBus::Block, 3000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_LT(answered.elapsed(), 1000) << "the session bus waited for the accessibility bus";
    // Nothing goes out on a bus that never greeted; asking is answered at once all the same.
    announceForScreenReader("Pinned", AnnouncementPriority::high, announcer);
    EXPECT_FALSE(announcer.isReadyToAnnounce());
}

} // namespace
} // namespace pellora

#include "AtSpiAccessibilityAnnouncerTest.moc"
