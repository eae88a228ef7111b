// Announcements on a real accessibility bus: the screen-reader flag of the session, and the
// AT-SPI announcement event a screen reader would hear.
#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"
#include "services/VoiceOverAnnouncements.h"
#include "support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLabel>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");

// Hears the announcement events on the accessibility bus, as a screen reader would.
class AnnouncementListener : public QObject {
    Q_OBJECT

public:
    struct Heard {
        QString path;
        int level = 0;
        QString text;
    };
    std::vector<Heard> heard;

    bool listen()
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(busService, busPath, busService, "GetAddress");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
        m_bus = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(),
                                              "test.listener");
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
    QDBusConnection m_bus{QString()};
};

void setScreenReaderEnabled(bool enabled)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath,
                                                       "org.freedesktop.DBus.Properties", "Set");
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
         << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

class AtSpiAccessibilityAnnouncerTest : public ::testing::Test {
protected:
    AtSpiAccessibilityAnnouncer announcer;
    AnnouncementListener listener;

    void SetUp() override
    {
        setScreenReaderEnabled(false);
        ASSERT_TRUE(listener.listen());
    }
};

TEST_F(AtSpiAccessibilityAnnouncerTest, FollowsTheSessionsScreenReaderFlag)
{
    EXPECT_FALSE(announcer.isScreenReaderRunning());
    setScreenReaderEnabled(true);
    EXPECT_TRUE(announcer.isScreenReaderRunning());
    setScreenReaderEnabled(false);
    EXPECT_FALSE(announcer.isScreenReaderRunning());
}

TEST_F(AtSpiAccessibilityAnnouncerTest, NothingIsAnnouncedWhileNoScreenReaderRuns)
{
    announceForVoiceOver("Clip saved", AnnouncementPriority::medium);
    // Events from one sender arrive in order: once the later one is heard, the first would
    // have been too.
    setScreenReaderEnabled(true);
    announceForVoiceOver("Pinned", AnnouncementPriority::medium);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].text, "Pinned");
}

TEST_F(AtSpiAccessibilityAnnouncerTest, WithoutAFocusedWindowTheApplicationAnnounces)
{
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    setScreenReaderEnabled(true);
    announceForVoiceOver("Clip saved", AnnouncementPriority::medium);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0].path, "/org/a11y/atspi/accessible/root");
    EXPECT_EQ(listener.heard[0].level, AtSpiAccessibilityAnnouncer::politeLevel);
    EXPECT_EQ(listener.heard[0].text, "Clip saved");
}

TEST_F(AtSpiAccessibilityAnnouncerTest, TheFocusedWindowAnnouncesErrorsAssertively)
{
    setScreenReaderEnabled(true);
    QLabel window("Pellora");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::processEventsUntil([] { return QGuiApplication::focusWindow(); }));
    const QString windowPath = AtSpiAccessibilityAnnouncer::announcementElementPath();
    EXPECT_NE(windowPath, "/org/a11y/atspi/accessible/root");
    announceForVoiceOver("Copy failed. The file is missing.", AnnouncementPriority::high);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0].path, windowPath);
    EXPECT_EQ(listener.heard[0].level, AtSpiAccessibilityAnnouncer::assertiveLevel);
    EXPECT_EQ(listener.heard[0].text, "Copy failed. The file is missing.");
}

} // namespace
} // namespace pellora

#include "AtSpiAccessibilityAnnouncerTest.moc"
