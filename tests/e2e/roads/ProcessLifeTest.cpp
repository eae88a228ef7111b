// One Pellora per history, and its end: a second start never runs beside the first (whether the
// first answers or not, with or without a session bus), and the signals a session ends the
// program with take the normal quit path.
#include "app/LaunchNotice.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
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

} // namespace
} // namespace pellora
