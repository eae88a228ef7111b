// The automation service flooded by another process with calls larger than any action accepts,
// on a private bus that carries messages of up to 1 GB as a desktop session bus does: memory
// stays bounded, every flooding call gets the service's refusal, and the user's own small calls
// are answered while the flood is still arriving.
#include "AutomationFixture.h"

#include "app/SingleInstance.h"
#include "automation/PelloraAutomationService.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace pellora::automationtest {
namespace {

// The limits of a desktop session bus (Debian's session.conf): one message may take 1 GB.
const char busConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
</busconfig>
)";

// A figure of this process's /proc status ("VmRSS", "VmHWM"), in bytes.
qint64 statusBytes(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Runs the event loop until condition holds, looking every tenth of a second, or seconds pass:
// the loop sleeps in between, as a running program's does, leaving the processors to the flood.
bool waitUntil(const std::function<bool()> &condition, int seconds)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    look.start(100);
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

// Makes the peak resident size (VmHWM) start again from the present one.
bool restartPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_qs);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class ServiceUnderFloodTest : public AutomationTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile configuration(folder.filePath(u"bus.conf"_qs));
        ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
        configuration.write(QString::fromLatin1(busConfiguration).arg(folder.path()).toUtf8());
        configuration.close();
        daemon.start(u"dbus-daemon"_qs, {u"--config-file="_qs + configuration.fileName(),
                                         u"--nofork"_qs, u"--print-address=1"_qs});
        ASSERT_TRUE(test::processEventsUntil([&] { return daemon.canReadLine(); }, 30.0))
            << "dbus-daemon did not start";
        address = QString::fromUtf8(daemon.readLine().trimmed());
        serving = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, u"flooded-service"_qs));
        ASSERT_TRUE(serving->isConnected());
        ASSERT_TRUE(serving->registerService(PelloraAutomationService::serviceName));
        service = std::make_unique<PelloraAutomationService>(::getuid());
        ASSERT_TRUE(service->registerOn(
            *serving, QDBusConnection::connectToBus(address, u"flooded-service-lookups"_qs)));
        service->startServing();
        caller = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, u"users-script"_qs));
        ASSERT_TRUE(caller->isConnected());
    }

    void TearDown() override
    {
        test::stopProcess(flood);
        service.reset();
        serving.reset();
        caller.reset();
        QDBusConnection::disconnectFromBus(u"flooded-service"_qs);
        QDBusConnection::disconnectFromBus(u"flooded-service-lookups"_qs);
        QDBusConnection::disconnectFromBus(u"users-script"_qs);
        QDBusConnection::disconnectFromBus(u"users-other-program"_qs);
        test::stopProcess(daemon);
    }

    // Starts the flooding process; the lines it reports go to sent and answers.
    ::testing::AssertionResult startFlood(int calls, int mebibytes)
    {
        QObject::connect(&flood, &QProcess::readyReadStandardOutput, [this] {
            while (flood.canReadLine()) {
                const QString line = QString::fromUtf8(flood.readLine().trimmed());
                (line.startsWith(u"sent "_qs) ? sent : answers).append(line);
            }
        });
        flood.start(QStringLiteral(PELLORA_FLOOD_CALLER),
                    {address, QString::number(calls), QString::number(mebibytes)});
        if (!flood.waitForStarted(10'000))
            return ::testing::AssertionFailure() << "the flood did not start";
        return ::testing::AssertionSuccess();
    }

    // Calls from the user's script, or from another connection of the user's (whose user the
    // service has then learnt: the script's own is asked during the flood).
    QDBusPendingCall send(const QString &method, const QVariantList &arguments,
                          const QString &connectionName = u"users-script"_qs)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            PelloraAutomationService::serviceName, PelloraAutomationService::objectPath,
            PelloraAutomationService::interfaceName, method);
        message.setArguments(arguments);
        return QDBusConnection::connectToBus(address, connectionName).asyncCall(message, 600'000);
    }

    QTemporaryDir folder;
    QProcess daemon;
    QProcess flood;
    // What the flooding process reported: "sent N" lines, and the answers it got.
    QStringList sent;
    QStringList answers;
    QString address;
    std::unique_ptr<QDBusConnection> serving;
    std::unique_ptr<PelloraAutomationService> service;
    std::unique_ptr<QDBusConnection> caller;
};

TEST_F(ServiceUnderFloodTest, OversizedCallsAreRefusedWithinBoundedMemoryAndSmallCallsGoOn)
{
    constexpr int floodCalls = 20;
    constexpr int floodMebibytes = 100;
    const ViewModel &model = makeReachableModel({textItem(u"before the flood"_qs, clock.now())});
    // Idle: the service has answered once, as it will have in a running program.
    QDBusPendingCall warmUp =
        send(u"SearchClipboardHistory"_qs, {u"flood"_qs}, u"users-other-program"_qs);
    ASSERT_TRUE(waitUntil([&] { return warmUp.isFinished(); }, 60));
    ASSERT_FALSE(warmUp.isError()) << warmUp.error().message().toStdString();
    const qint64 idle = statusBytes("VmRSS");
    ASSERT_TRUE(restartPeakMemory());

    QElapsedTimer floodTime;
    floodTime.start();
    ASSERT_TRUE(startFlood(floodCalls, floodMebibytes));

    // The user's own script calls once the flood is under way.
    ASSERT_TRUE(waitUntil([&] { return sent.size() >= 2; }, 600));
    QElapsedTimer sinceSent;
    sinceSent.start();
    QDBusPendingCall create =
        send(u"CreatePinnedClipboardItem"_qs,
             {u"a note while flooded"_qs, QString(), false, QString(), QString()});
    QDBusPendingCall search = send(u"SearchClipboardHistory"_qs, {u"note while flooded"_qs});
    struct Answered {
        qint64 afterMilliseconds = -1;
        qsizetype floodAnswersBefore = -1;
    } created, searched;
    const auto stamp = [&](const QDBusPendingCall &call, Answered &answered) {
        auto *watcher = new QDBusPendingCallWatcher(call, &flood);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&] {
            answered = {sinceSent.elapsed(), answers.size()};
        });
    };
    stamp(create, created);
    stamp(search, searched);
    ASSERT_TRUE(waitUntil(
        [&] { return created.afterMilliseconds >= 0 && searched.afterMilliseconds >= 0; }, 600));
    ASSERT_TRUE(waitUntil([&] { return flood.state() == QProcess::NotRunning; }, 1200));
    const qint64 peak = statusBytes("VmHWM");
    std::cout << "[ figures  ] idle " << idle / 1024 / 1024 << " MiB, peak " << peak / 1024 / 1024
              << " MiB (+" << (peak - idle) / 1024 / 1024 << " MiB); create answered after "
              << created.afterMilliseconds << " ms, search after " << searched.afterMilliseconds
              << " ms (flood answers by then: " << created.floodAnswersBefore << ", "
              << searched.floodAnswersBefore << " of " << floodCalls << "); flood of " << floodCalls
              << " x " << floodMebibytes << " MiB took " << floodTime.elapsed() << " ms\n";

    EXPECT_EQ(flood.exitCode(), 0) << flood.readAllStandardError().toStdString();
    ASSERT_EQ(answers.size(), floodCalls);
    for (const QString &answer : answers) {
        EXPECT_TRUE(answer.endsWith(u" org.freedesktop.DBus.Error.InvalidArgs"_qs))
            << answer.toStdString();
    }
    // Answered while the flood was still arriving: before its last call was answered.
    EXPECT_LT(created.floodAnswersBefore, floodCalls);
    EXPECT_LT(searched.floodAnswersBefore, floodCalls);
    // Memory: at most one flooding call is held at a time, as libdbus reads it.
    EXPECT_LE(peak - idle, qint64(256) * 1024 * 1024)
        << "idle " << idle / 1024 / 1024 << " MiB, peak " << peak / 1024 / 1024 << " MiB";

    EXPECT_FALSE(create.isError()) << create.error().message().toStdString();
    EXPECT_EQ(model.clips().first().title(), u"a note while flooded"_qs);
    const QDBusMessage found = search.reply();
    ASSERT_EQ(found.type(), QDBusMessage::ReplyMessage) << found.errorMessage().toStdString();
    const auto records = qdbus_cast<QList<AutomationEntityRecord>>(found.arguments().value(0));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().title, u"a note while flooded"_qs);
}

// A later start, or a script, asking the running copy to show its picker while the flood
// arrives on the same connection: the caller's user is learnt on the lookups connection, so
// the main thread (the picker's) never waits for an answer queued behind the flood. It is never
// held up for half the time the connection takes to read one flooding call (waiting for an
// answer behind the flood, it is held up for one call or more).
TEST_F(ServiceUnderFloodTest, AShowRequestDuringTheFloodNeverHoldsUpTheMainThread)
{
    constexpr int floodCalls = 20;
    constexpr int floodMebibytes = 100;
    makeReachableModel();
    SingleInstance instance(*serving,
                            QDBusConnection::connectToBus(address, u"flooded-service-lookups"_qs));
    ASSERT_EQ(instance.claim(), SingleInstance::Outcome::firstInstance);
    int shown = 0;
    instance.setShowHandler([&] { ++shown; });

    // The main thread's turns: a long gap between two is a picker that cannot be drawn.
    std::vector<std::chrono::steady_clock::time_point> turns;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { turns.push_back(std::chrono::steady_clock::now()); });
    heartbeat.start(5);

    QElapsedTimer floodTime;
    floodTime.start();
    ASSERT_TRUE(startFlood(floodCalls, floodMebibytes));
    ASSERT_TRUE(waitUntil([&] { return sent.size() >= 2; }, 600));
    const auto asked = std::chrono::steady_clock::now();
    QDBusMessage show =
        QDBusMessage::createMethodCall(SingleInstance::serviceName, SingleInstance::objectPath,
                                       u"qen.pellora.Application"_qs, u"Activate"_qs);
    const QDBusPendingCall request = caller->asyncCall(show, 600'000);
    ASSERT_TRUE(waitUntil([&] { return request.isFinished() && shown == 1; }, 600));
    const auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return flood.state() == QProcess::NotRunning; }, 1200));
    const auto readingOneCall =
        std::chrono::milliseconds(floodTime.elapsed() / qMax<qsizetype>(answers.size(), 1));
    heartbeat.stop();

    EXPECT_FALSE(request.isError()) << request.error().message().toStdString();
    auto longestGap = std::chrono::steady_clock::duration::zero();
    for (std::size_t turn = 1; turn < turns.size(); ++turn) {
        if (turns[turn] >= asked && turns[turn - 1] <= answered)
            longestGap = std::max(longestGap, turns[turn] - turns[turn - 1]);
    }
    const auto gapMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count();
    std::cout << "[ figures  ] show request answered after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(answered - asked).count()
              << " ms; the main thread's longest gap meanwhile " << gapMilliseconds
              << " ms; one flooding call read in " << readingOneCall.count() << " ms\n";
    EXPECT_LT(longestGap, readingOneCall / 2);
}

} // namespace
} // namespace pellora::automationtest
