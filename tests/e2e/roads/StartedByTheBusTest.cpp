// A script's call while Pellora does not run: the session bus starts Pellora from its service
// file (the build's own, read by a bus of the test's own), the call waits for the answer, and
// the next call reaches the same copy. Without a display in the bus's environment the start
// ends at once and the caller is told that Pellora needs a graphical session.
#include "app/LaunchNotice.h"
#include "automation/client/AutomationClientTexts.h"
#include "e2e/support/AppUnderTest.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class StartedByTheBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        // The started copy ends with its bus (as at logout); wait for it, so that no copy of
        // this test outlives it.
        const qint64 started = startedProcessId;
        test::stopProcess(bus);
        if (started > 0) {
            EXPECT_TRUE(test::processEventsUntil(
                [&] { return !QFileInfo::exists(u"/proc/%1"_qs.arg(started)); }, 60))
                << "the started copy outlived its bus";
        }
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }

    // Starts a session bus that reads only the build's service file and starts services in
    // `environment`; the app's calls then go to it.
    bool startBus(const QProcessEnvironment &environment)
    {
        QFile config(folder.filePath(u"session.conf"_qs));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(u"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                     "<servicedir>%2</servicedir>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n"_qs
                         .arg(folder.filePath(u"bus"_qs), QStringLiteral(PELLORA_BUS_SERVICES))
                         .toUtf8());
        config.close();
        // What the bus starts talks to this bus, as a session's services do to theirs.
        QProcessEnvironment services = environment;
        services.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs,
                        u"unix:path="_qs + folder.filePath(u"bus"_qs));
        bus.setProcessEnvironment(services);
        bus.start(u"dbus-daemon"_qs, {u"--config-file="_qs + config.fileName(), u"--nofork"_qs,
                                      u"--print-address=1"_qs});
        if (!bus.waitForStarted(10000) ||
            !test::processEventsUntil([&] { return bus.canReadLine(); }, 20))
            return false;
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        app.useSession(environment.value(u"DISPLAY"_qs), address);
        connectionName = u"pellora-started-by-the-bus"_qs;
        connection = QDBusConnection::connectToBus(address, connectionName);
        return connection.isConnected();
    }

    // The process that owns Pellora's name on the test's bus; 0 when none does.
    qint64 owner() const
    {
        const QDBusReply<uint> id = connection.interface()->servicePid(u"qen.pellora"_qs);
        return id.isValid() ? qint64(id.value()) : 0;
    }

    struct Answer {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // `pellora --intent words...` as a script runs it, on the test's bus.
    Answer intent(const QStringList &words) const
    {
        QProcess client;
        client.setProcessEnvironment(app.environment());
        client.start(QStringLiteral(PELLORA_COMMAND), QStringList{u"--intent"_qs} + words);
        // The client's own end comes with the answer, or with the bus's report of the start.
        if (!client.waitForFinished(90000) || client.exitStatus() != QProcess::NormalExit)
            return {};
        return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()),
                QString::fromUtf8(client.readAllStandardError())};
    }

    e2e::AppUnderTest app;
    QTemporaryDir folder;
    QProcess bus;
    QString connectionName;
    QDBusConnection connection{QString()};
    qint64 startedProcessId = 0;
};

TEST_F(StartedByTheBusTest, ACallWhilePelloraDoesNotRunStartsItAndIsAnswered)
{
    ASSERT_TRUE(startBus(app.environment()));
    ASSERT_EQ(owner(), 0);

    const Answer created = intent({u"create"_qs, u"made while Pellora slept"_qs});
    EXPECT_EQ(created.exitCode, 0) << created.errors.toStdString();
    startedProcessId = owner();
    ASSERT_GT(startedProcessId, 0) << "nothing owns the name after the call";

    const Answer latest = intent({u"latest"_qs});
    EXPECT_EQ(latest.exitCode, 0) << latest.errors.toStdString();
    EXPECT_EQ(latest.output, u"made while Pellora slept\n"_qs);
    // One copy answered both: the bus started it once, and it runs as the `pellora` command.
    EXPECT_EQ(owner(), startedProcessId);
    QFile name(u"/proc/%1/comm"_qs.arg(startedProcessId));
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(name.readAll(), "pellora\n");
    EXPECT_FALSE(app.isRunning());
    EXPECT_TRUE(app.waitForClip([&](const StoredClip &clip) {
        return app.holdsText(clip, u"made while Pellora slept"_qs);
    }));
}

TEST_F(StartedByTheBusTest, WithoutADisplayTheCallerIsToldPelloraNeedsAGraphicalSession)
{
    QProcessEnvironment withoutDisplay = app.environment();
    for (const QString &variable :
         {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
        withoutDisplay.remove(variable);
    ASSERT_TRUE(startBus(withoutDisplay));

    // Told by the start's own end: a start that hung would end in the bus's timeout and say so.
    const Answer refused = intent({u"latest"_qs});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors,
              QString::fromUtf8(automationClientTexts::needsGraphicalSession.data(),
                                qsizetype(automationClientTexts::needsGraphicalSession.size())) +
                  u'\n');
    EXPECT_TRUE(refused.output.isEmpty());
    EXPECT_EQ(owner(), 0);
    EXPECT_FALSE(QFileInfo::exists(app.historyFolder()));
    // The program said why where the bus keeps its services' words.
    QString busLog;
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            busLog += QString::fromLocal8Bit(bus.readAllStandardError());
            return busLog.contains(LaunchNoticeText::needsGraphicalSession);
        },
        10))
        << busLog.toStdString();
}

} // namespace
} // namespace pellora
