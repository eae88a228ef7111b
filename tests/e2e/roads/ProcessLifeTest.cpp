// One Pellora per history, and its end: a second start never runs beside the first (whether the
// first answers or not, with or without a session bus), and the signals a session ends the
// program with take the normal quit path.
#include "app/LaunchNotice.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "storage/ManifestJournal.h"
#include "support/EventLoop.h"
#include "support/PrivateSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace pellora {
namespace {

// Longer than the program gives its own end (45 s) before it gives up on the save.
constexpr double endBound = 60;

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
        // A folded journal goes on as its header alone, holding no change.
        QFile journal(app.historyFolder() + u"/History.journal"_qs);
        if (journal.open(QIODevice::ReadOnly) &&
            ManifestJournal::read(journal.readAll()).lineCount() > 0)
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

// Whether the process ignores the signal, as the kernel tells (the SigIgn mask of its status).
bool ignoresSignal(qint64 processId, int signalNumber)
{
    QFile status(u"/proc/%1/status"_qs.arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

// `nohup pellora` asks the program to outlive its terminal: the hang-up stays ignored, while
// the signals of a logout and of Ctrl+C still end it through the normal quit.
TEST_F(ProcessLifeTest, AHangUpTheStarterIgnoredStaysIgnored)
{
    for (const int ending : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(ending);
        app.startThrough(u"nohup"_qs);
        ASSERT_TRUE(app.start());
        EXPECT_TRUE(ignoresSignal(app.processId(), SIGHUP));
        EXPECT_FALSE(ignoresSignal(app.processId(), ending));
        ASSERT_TRUE(app.sendSignal(SIGHUP));
        // Answered after the hang-up: the program is still serving.
        EXPECT_TRUE(app.runIntent({u"create"_qs, u"after the hang-up"_qs}));
        EXPECT_TRUE(app.isRunning());
        ASSERT_TRUE(app.sendSignal(ending));
        EXPECT_TRUE(app.waitForQuit());
    }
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

// Logout takes the X server and the session bus away: whichever goes, the program ends through
// its normal quit, its history saved.
TEST_F(ProcessLifeTest, TheXServerOrTheBusGoingAwayEndsThroughTheNormalQuit)
{
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "the X server goes" : "the session bus goes");
        // An X server and a bus of the test's own, which it can take away.
        test::PrivateSession session;
        ASSERT_TRUE(session.isValid());
        app.useSession(session.display(), session.busAddress());
        ASSERT_TRUE(app.start());
        const QString title =
            server ? u"kept when the server goes"_qs : u"kept when the bus goes"_qs;
        ASSERT_TRUE(app.runIntent({u"create"_qs, title}));

        if (server)
            ASSERT_TRUE(session.endServer());
        else
            session.signalBus(SIGTERM);

        EXPECT_TRUE(app.waitForQuit())
            << "the end of a normal quit, with status 0: " << app.howItEnded().toStdString();
        EXPECT_TRUE(savedWholeWithNewest(title));
        if (app.isRunning())
            app.kill();
    }
}

// A signal in the first moments of a start, before anything is open, ends the start as a quit
// does: with status 0, never by the signal.
TEST_F(ProcessLifeTest, ASignalInTheFirstMomentsOfAStartEndsItNormally)
{
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(app.waitUntilMainRuns()) << "the application's main was not reached";
        ASSERT_TRUE(app.sendSignal(SIGTERM));
        EXPECT_TRUE(app.waitForQuit()) << app.howItEnded().toStdString();
    }
    ASSERT_TRUE(startWithOneClip());
}

// A start ended at any moment from 20 ms after `pellora` is spawned (as the command hands over
// to the application, before the application's main() runs, while it claims its name, while
// the toolkit starts) to its first answer ends with status 0, never by the signal, and leaves
// the next start a history that opens. Beside the handover, the moments are spread over a
// start as long as one takes here, with a random offset; PELLORA_EARLY_SIGNAL_RUNS sets the
// count of those starts for a longer measurement by hand.
TEST_F(ProcessLifeTest, ASignalAtAnyMomentOfAStartEndsItNormally)
{
    QElapsedTimer startTime;
    startTime.start();
    ASSERT_TRUE(app.start());
    const qint64 startMilliseconds = std::max<qint64>(startTime.elapsed(), 40);
    ASSERT_TRUE(app.sendSignal(SIGTERM));
    ASSERT_TRUE(app.waitForQuit(endBound)) << app.howItEnded().toStdString();

    const int runs = qEnvironmentVariableIntValue("PELLORA_EARLY_SIGNAL_RUNS") > 0
                         ? qEnvironmentVariableIntValue("PELLORA_EARLY_SIGNAL_RUNS")
                         : 10;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message()
                 << "random seed " << seed << ", a start takes " << startMilliseconds << " ms");
    QRandomGenerator random(seed);
    // Some while the application's file is loaded, after the command has handed over to it:
    // before its main() can take a signal.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(testing::Message() << "signalled as the command hands over, run " << run);
        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(app.waitUntilHandedOver());
        ASSERT_TRUE(app.sendSignal(SIGTERM));
        EXPECT_TRUE(app.waitForQuit(endBound)) << app.howItEnded().toStdString();
        if (app.isRunning())
            app.kill();
    }
    constexpr qint64 earliest = 20;
    const qint64 step = std::max<qint64>((startMilliseconds - earliest) / runs, 1);
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        const auto after = std::chrono::milliseconds(earliest + run * step + random.bounded(step));
        SCOPED_TRACE(testing::Message() << "signalled " << after.count() << " ms after the spawn");
        ASSERT_TRUE(app.launch());
        const auto spawned = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(spawned + after);
        ASSERT_TRUE(app.sendSignal(SIGTERM));
        const bool quit = app.waitForQuit(endBound);
        if (!quit)
            ++failures;
        EXPECT_TRUE(quit) << app.howItEnded().toStdString();
        if (app.isRunning())
            app.kill();
    }
    std::printf("early signal runs %d over a start of %lld ms, not ended normally %d\n", runs,
                static_cast<long long>(startMilliseconds), failures);
    ASSERT_TRUE(startWithOneClip());
}

// A logout: SIGTERM, then the X server and the session bus gone at random moments 0-50 ms
// later, in either order. Every run ends by itself, soon, with status 0 (no crash, no signal,
// no hang), and every clip it created is in the history on disk. PELLORA_LOGOUT_RUNS sets the
// count of runs for a longer measurement by hand.
TEST_F(ProcessLifeTest, ALogoutEndsThroughOneSaveWhateverGoesFirst)
{
    const int runs = qEnvironmentVariableIntValue("PELLORA_LOGOUT_RUNS") > 0
                         ? qEnvironmentVariableIntValue("PELLORA_LOGOUT_RUNS")
                         : 8;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    QRandomGenerator random(seed);
    QStringList created;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        test::PrivateSession session;
        ASSERT_TRUE(session.isValid());
        app.useSession(session.display(), session.busAddress());
        ASSERT_TRUE(app.start()) << "the app came up";
        const QString title = u"kept at logout %1"_qs.arg(run);
        ASSERT_TRUE(app.runIntent({u"create"_qs, title}));
        created << title;

        const auto serverAfter = std::chrono::microseconds(random.bounded(50000));
        const auto busAfter = std::chrono::microseconds(random.bounded(50000));
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_TRUE(app.sendSignal(SIGTERM));
        std::thread server([&] {
            std::this_thread::sleep_until(signalled + serverAfter);
            session.signalServer(SIGKILL);
        });
        std::thread bus([&] {
            std::this_thread::sleep_until(signalled + busAfter);
            session.signalBus(SIGKILL);
        });
        server.join();
        bus.join();

        const bool quit = app.waitForQuit(endBound);
        if (!quit)
            ++failures;
        EXPECT_TRUE(quit) << "server gone after " << serverAfter.count() << " us, bus after "
                          << busAfter.count() << " us: " << app.howItEnded().toStdString();
        if (app.isRunning()) {
            app.kill();
            continue;
        }
        const std::optional<StoredManifest> saved = app.manifestOnDisk();
        ASSERT_TRUE(saved) << "the history on disk reads back";
        for (const QString &kept : std::as_const(created))
            EXPECT_TRUE(std::ranges::any_of(
                saved->clips, [&](const StoredClip &clip) { return clip.title == kept; }))
                << kept.toStdString() << " was lost";
    }
    std::printf("logout runs %d, not ended normally %d\n", runs, failures);
}

} // namespace
} // namespace pellora
