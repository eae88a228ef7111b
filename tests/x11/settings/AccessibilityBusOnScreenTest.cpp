// The settings window on a real X server over the real accessibility-bus follower, on a
// session bus of the test's own: no accessibility service at first, then a stand-in whose
// switches the test turns. General's row and the Features notice follow it while the window is
// open; the pictures are kept in the build folder (screenshots/settings).
#include "SettingsFixture.h"
#include "platform/accessibilitybus/AtSpiAccessibilityBus.h"
#include "settings/ContentView.h"
#include "settings/FeatureSettingsPresentation.h"
#include "settings/StatusRow.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");

class KeepPicturesInTheBuild : public ::testing::Environment {
public:
    void SetUp() override { test::keepScreenshotsIn(PELLORA_SETTINGS_SCREENSHOTS); }
};
const auto *const keepPictures = ::testing::AddGlobalTestEnvironment(new KeepPicturesInTheBuild);

bool writeFile(const QString &path, const QString &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents.toUtf8()) == contents.size();
}

// A session bus of the test's own, with nothing on it but what the test puts there. The
// services named startable are only listed as such: none is ever started.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const QStringList &startable = {})
    {
        const QString services = m_folder.filePath(QStringLiteral("services"));
        QDir().mkpath(services);
        for (const QString &name : startable)
            writeFile(services + u"/"_qs + name + u".service"_qs,
                      u"[D-BUS Service]\nName="_qs + name + u"\nExec=/bin/false\n"_qs);
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        writeFile(config, u"<busconfig><type>session</type><listen>unix:dir="_qs + m_folder.path() +
                              u"</listen><auth>EXTERNAL</auth><servicedir>"_qs + services +
                              u"</servicedir><policy context=\"default\">"
                              u"<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              u"<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                              u"</busconfig>"_qs);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {u"--nofork"_qs, u"--print-address=1"_qs, u"--config-file="_qs + config});
        test::processEventsUntil([this] { return m_daemon.canReadLine(); }, 10);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        test::stopProcess(m_daemon);
    }

    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// The accessibility service as at-spi-bus-launcher serves it: org.a11y.Status with its two
// switches, read with Get or GetAll and announced with PropertiesChanged.
class StandInAccessibilityService : public QDBusVirtualObject {
public:
    StandInAccessibilityService(QDBusConnection connection, bool isEnabled)
        : m_connection(std::move(connection))
        , m_switches{{u"IsEnabled"_qs, isEnabled}, {u"ScreenReaderEnabled"_qs, false}}
    {
        m_connection.registerVirtualObject(busPath, this);
        m_connection.registerService(busService);
    }
    ~StandInAccessibilityService() override
    {
        m_connection.unregisterService(busService);
        m_connection.unregisterObject(busPath);
    }

    void turn(const QString &property, bool on)
    {
        m_switches[property] = on;
        QDBusMessage signal = QDBusMessage::createSignal(
            busPath, QStringLiteral("org.freedesktop.DBus.Properties"), "PropertiesChanged");
        signal << statusInterface << QVariantMap{{property, on}} << QStringList();
        m_connection.send(signal);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.member() == QLatin1String("GetAll"))
            return m_connection.send(message.createReply(m_switches));
        if (message.member() == QLatin1String("Get"))
            return m_connection.send(message.createReply(QVariant::fromValue(
                QDBusVariant(m_switches.value(message.arguments().value(1).toString())))));
        return false;
    }

private:
    QDBusConnection m_connection;
    QVariantMap m_switches;
};

class AccessibilityBusOnScreenTest : public settingstest::SettingsTest {
protected:
    std::unique_ptr<ContentView> showWindow(AccessibilityBus &bus)
    {
        environment().accessibilityBus = &bus;
        viewModel->setSnippetExpansionEnabled(true);
        auto window = std::make_unique<ContentView>(environment());
        window->show();
        EXPECT_TRUE(test::waitUntilOnScreen(window.get()));
        return window;
    }
    static bool rowSays(const ContentView &window, const QString &value)
    {
        const auto *row = window.findChild<StatusRow *>(u"accessibilityBusRow"_qs);
        return row && row->isVisible() && row->value() == value;
    }
    static QWidget *notice(const ContentView &window)
    {
        return window.findChild<QWidget *>(u"pellora.features.accessibilityBusNotice"_qs);
    }
    static bool noticeSays(const ContentView &window, QStringView text)
    {
        const auto *label = window.findChild<QLabel *>(u"pellora.features.accessibilityBusText"_qs);
        return label && label->isVisible() && label->text() == text;
    }
    // Scrolls the notice into view, grabs the window and checks that no text of the pane is
    // cut.
    static void lookAtTheNotice(const ContentView &window, const QString &name)
    {
        auto *pane = qobject_cast<QScrollArea *>(window.currentPane());
        ASSERT_NE(pane, nullptr);
        // Laid out first: the notice has only just been shown.
        ASSERT_TRUE(test::waitUntilOnScreen(&window));
        pane->ensureWidgetVisible(notice(window));
        ASSERT_TRUE(test::waitUntilOnScreen(&window));
        const QRect shown(notice(window)->mapTo(pane->viewport(), QPoint()),
                          notice(window)->size());
        EXPECT_TRUE(pane->viewport()->rect().contains(shown)) << "the notice is not all in view";
        const test::WindowShot shot = test::grabWindowWithFrame(&window, name);
        EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(notice(window))));
        for (const QLabel *label : pane->findChildren<QLabel *>()) {
            if (label->isVisible() && label->wordWrap()) {
                EXPECT_TRUE(test::showsItsWholeText(label));
            }
        }
    }
};

TEST_F(AccessibilityBusOnScreenTest, TheSettingsFollowTheSessionsAccessibilityService)
{
    PrivateSessionBus session({busService});
    AtSpiAccessibilityBus bus(session.connect(u"test.pellora"_qs), busService);
    const auto window = showWindow(bus);
    // None runs, one could be started: off, and nothing was started to find that out.
    EXPECT_TRUE(rowSays(*window, u"Off"_qs));

    {
        StandInAccessibilityService service(session.connect(u"test.service"_qs), true);
        ASSERT_TRUE(test::processEventsUntil([&] { return rowSays(*window, u"On"_qs); }));
        ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
        test::grabWindowWithFrame(window.get(), u"accessibility-bus-on-general"_qs);

        window->selectSection(SettingsSection::features);
        ASSERT_NE(notice(*window), nullptr);
        EXPECT_FALSE(notice(*window)->isVisible());
        service.turn(u"IsEnabled"_qs, false);
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return noticeSays(*window, FeatureSettingsTexts::accessibilityBusOff); }));
        lookAtTheNotice(*window, u"accessibility-bus-off-features"_qs);
        // A screen reader turns the bus on as well.
        service.turn(u"ScreenReaderEnabled"_qs, true);
        ASSERT_TRUE(test::processEventsUntil([&] { return !notice(*window)->isVisible(); }));
    }
    // The service went away.
    EXPECT_TRUE(test::processEventsUntil([&] { return notice(*window)->isVisible(); }));
    window->selectSection(SettingsSection::general);
    EXPECT_TRUE(rowSays(*window, u"Off"_qs));
}

TEST_F(AccessibilityBusOnScreenTest, WithNoServiceToStartItSaysWhatToInstall)
{
    PrivateSessionBus session;
    AtSpiAccessibilityBus bus(session.connect(u"test.pellora"_qs), busService);
    const auto window = showWindow(bus);
    ASSERT_TRUE(test::processEventsUntil([&] { return rowSays(*window, u"Not Installed"_qs); }));
    ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
    test::grabWindowWithFrame(window.get(), u"accessibility-bus-not-installed-general"_qs);
    window->selectSection(SettingsSection::features);
    ASSERT_TRUE(noticeSays(*window, FeatureSettingsTexts::accessibilityBusNotInstalled));
    lookAtTheNotice(*window, u"accessibility-bus-not-installed-features"_qs);
}

} // namespace
} // namespace pellora
