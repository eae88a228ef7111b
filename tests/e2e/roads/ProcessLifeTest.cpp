// One Pellora per history, and its end: a second start never runs beside the first (whether the
// first answers or not, with or without a session bus), and the signals a session ends the
// program with take the normal quit path.
#include "app/LaunchNotice.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class ProcessLifeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.isValid()); }

    ::testing::AssertionResult startWithOneClip()
    {
        if (!app.start())
            return ::testing::AssertionFailure() << "the app did not come up";
        if (::testing::AssertionResult copied = copies.copy("stored before"); !copied)
            return copied;
        if (!app.waitForClip(
                [&](const StoredClip &clip) { return app.holdsText(clip, u"stored before"_qs); }))
            return ::testing::AssertionFailure() << "the copy was not stored";
        return ::testing::AssertionSuccess();
    }

    // Whether the manifest alone holds the history (the journal folded in, as a quit leaves it),
    // its newest clip titled title.
    ::testing::AssertionResult savedWholeWithNewest(const QString &title) const
    {
        const std::optional<StoredManifest> saved = app.manifestOnDisk();
        if (!saved || saved->clips.isEmpty())
            return ::testing::AssertionFailure() << "no history on disk";
        if (saved->clips.first().title != title)
            return ::testing::AssertionFailure()
                   << "newest: " << saved->clips.first().title.toStdString();
        if (QFile::exists(app.historyFolder() + u"/History.journal"_qs))
            return ::testing::AssertionFailure() << "the journal was not folded into the manifest";
        return ::testing::AssertionSuccess();
    }

    QByteArray manifestBytes() const
    {
        QFile manifest(app.manifestPath());
        return manifest.open(QIODevice::ReadOnly) ? manifest.readAll() : QByteArray();
    }

    e2e::AppUnderTest app;
    e2e::CopiesFromOtherProcesses copies;
};

TEST_F(ProcessLifeTest, AStartWhileTheRunningCopyDoesNotAnswerEndsWithoutTouchingTheHistory)
{
    ASSERT_TRUE(startWithOneClip());
    // The files of a capture the running copy is writing at this moment.
    const QString staging = app.historyFolder() + u"/Blobs/.staging-in-progress"_qs;
    ASSERT_TRUE(QDir().mkpath(staging));
    const QByteArray manifest = manifestBytes();

    ASSERT_TRUE(app.sendSignal(SIGSTOP));
    const e2e::AppUnderTest::OtherStart second = app.runAnotherCopy(app.environment());
    ASSERT_TRUE(app.sendSignal(SIGCONT));

    ASSERT_TRUE(second.ended) << "the second start kept running";
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.errors.contains(LaunchNoticeText::anotherCopyNotAnswering))
        << second.errors.toStdString();
    EXPECT_TRUE(QDir(staging).exists()) << "the second start swept the running copy's files";
    EXPECT_EQ(manifestBytes(), manifest);
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(test::processEventsUntil(e2e::pelloraIsUp, 10));
}

TEST_F(ProcessLifeTest, AStartWithoutTheSessionBusFindsTheHistoryTakenAndEnds)
{
    ASSERT_TRUE(startWithOneClip());
    const QByteArray manifest = manifestBytes();
    QProcessEnvironment withoutBus = app.environment();
    withoutBus.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/bus"_qs);

    const e2e::AppUnderTest::OtherStart second = app.runAnotherCopy(withoutBus);

    ASSERT_TRUE(second.ended) << "the second start kept running";
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.errors.contains(LaunchNoticeText::historyInUse.arg(app.historyFolder())))
        << second.errors.toStdString();
    EXPECT_EQ(manifestBytes(), manifest);
    EXPECT_TRUE(test::processEventsUntil(e2e::pelloraIsUp, 10));
}

// `pellora` hands the start to the application in its own process: whatever started it (a
// desktop, the login item, this test) holds the application itself, under the command's name.
TEST_F(ProcessLifeTest, TheStartedCommandBecomesTheApplicationItself)
{
    ASSERT_TRUE(app.start());
    const QDBusReply<uint> owner =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("qen.pellora"));
    ASSERT_TRUE(owner.isValid());
    EXPECT_EQ(qint64(owner.value()), app.processId());
    QFile name(u"/proc/%1/comm"_qs.arg(app.processId()));
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(name.readAll(), "pellora\n");
}

TEST_F(ProcessLifeTest, TheSignalsASessionEndsWithQuitNormally)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.sendSignal(signalNumber));
        // Exit status 0 and the bus name given back: the quit path ran to its end.
        EXPECT_TRUE(app.waitForQuit());
    }
    // The history is intact for the next start.
    ASSERT_TRUE(startWithOneClip());
}

// The first-run guide refuses to be closed while it waits for the user's choice; the end of a
// session must not wait for it.
TEST_F(ProcessLifeTest, ASignalEndsTheProgramWhileTheFirstRunGuideShows)
{
    ASSERT_TRUE(app.setSetting(QStringLiteral("onboarding.hasCompleted"), std::nullopt));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(test::processEventsUntil(
        [] {
            return !e2e::xdotoolOutput({QStringLiteral("search"), QStringLiteral("--name"),
                                        QStringLiteral("^Welcome to Pellora$")})
                        .isEmpty();
        },
        15))
        << "the first-run guide shows";
    ASSERT_TRUE(app.sendSignal(SIGTERM));
    EXPECT_TRUE(app.waitForQuit());
}

// A second signal while the program ends (logout sends more than one) is handled like the first:
// the last save is never cut short.
TEST_F(ProcessLifeTest, SignalsThatKeepComingWhileTheProgramEndsAreHandled)
{
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.runIntent({u"create"_qs, u"saved before the end"_qs}));
    for (int signal = 0; app.isRunning() && signal < 2000; ++signal) {
        app.sendSignal(signal % 2 ? SIGHUP : SIGTERM);
        QThread::usleep(200);
    }
    EXPECT_TRUE(app.waitForQuit()) << "ended normally, not by a signal";
    EXPECT_TRUE(savedWholeWithNewest(u"saved before the end"_qs));
}

// Logout takes the X server away: the program ends through its normal quit, its history saved.
TEST_F(ProcessLifeTest, TheXServerGoingAwayEndsThroughTheNormalQuit)
{
    // An X server of the test's own, which it can take away.
    int number = 60 + int(QCoreApplication::applicationPid() % 200);
    while (QFile::exists(u"/tmp/.X11-unix/X%1"_qs.arg(number)))
        ++number;
    QProcess server;
    server.start(u"Xvfb"_qs, {u":%1"_qs.arg(number), u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs,
                              u"0"_qs, u"1024x768x24"_qs});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return QFile::exists(u"/tmp/.X11-unix/X%1"_qs.arg(number)); }, 20));
    app.useDisplay(u":%1"_qs.arg(number));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.runIntent({u"create"_qs, u"kept at logout"_qs}));

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));

    EXPECT_TRUE(app.waitForQuit()) << "the end of a normal quit, with status 0";
    EXPECT_TRUE(savedWholeWithNewest(u"kept at logout"_qs));
}

} // namespace
} // namespace pellora
