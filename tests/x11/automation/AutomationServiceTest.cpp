// The automation service on the session bus, called through `pellora --intent` from another
// process: every action, the texts of its failures, and callers that are refused.
#include "AutomationFixture.h"

#include "automation/PelloraAutomationService.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace pellora::automationtest {
namespace {

struct ClientRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class AutomationServiceTest : public AutomationTest {
protected:
    void SetUp() override
    {
        bus = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
        if (!bus->isConnected())
            GTEST_SKIP() << "no session bus";
        ASSERT_TRUE(bus->registerService(PelloraAutomationService::serviceName))
            << "the name is taken by another process";
    }

    void TearDown() override
    {
        service.reset();
        if (bus && bus->isConnected())
            bus->unregisterService(PelloraAutomationService::serviceName);
    }

    // Serves the actions for the given user (by default the one running the tests); with
    // serving false, the calls wait until the service is told to start serving.
    void publish(uint permittedUid = ::getuid(), bool serving = true)
    {
        service.reset();
        service = std::make_unique<PelloraAutomationService>(permittedUid);
        ASSERT_TRUE(service->registerOn(
            *bus, QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"lookups"_qs)));
        if (serving)
            service->startServing();
    }

    // Runs `pellora --intent words...` without a display, feeding input on its standard input,
    // while this process answers on the bus.
    ClientRun client(const QStringList &words, const QByteArray &input = {})
    {
        return program(QStringList{u"--intent"_qs} + words, input);
    }

    // Runs `pellora arguments...` without a display.
    ClientRun program(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The client must not need a graphical session.
        environment.remove(u"DISPLAY"_qs);
        environment.remove(u"WAYLAND_DISPLAY"_qs);
        environment.remove(u"QT_QPA_PLATFORM"_qs);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PELLORA_APP), arguments);
        if (!process.waitForStarted(10'000)) {
            ADD_FAILURE() << "pellora did not start";
            return {};
        }
        process.write(input);
        process.closeWriteChannel();
        const bool ended =
            test::processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60.0);
        if (!ended) {
            test::stopProcess(process);
            ADD_FAILURE() << "pellora --intent did not end";
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<PelloraAutomationService> service;
};

QString failure(PelloraIntentError::Case errorCase)
{
    return PelloraIntentError::description(errorCase) + u"\n"_qs;
}

// Start-up work that waits for the calls already come in runs once they are answered, and at
// once when none has come. The call is counted where the connection is read, before this
// thread has seen it.
TEST_F(AutomationServiceTest, WorkThatWaitsForTheCallsComeInRunsOnceTheyAreAnswered)
{
    makeReachableModel({textItem(u"newest words"_qs, clock.now())});
    publish();
    bool ran = false;
    service->whenCallsServed([&] { ran = true; });
    EXPECT_TRUE(ran) << "no call has come in";

    QProcess process;
    process.start(QStringLiteral(PELLORA_APP), {u"--intent"_qs, u"latest"_qs});
    ASSERT_TRUE(process.waitForStarted(10'000));
    for (int wait = 0; wait < 10'000 && !service->hasCallsToServe(); ++wait)
        QThread::msleep(1); // no event is handled meanwhile: the call waits for this thread
    ASSERT_TRUE(service->hasCallsToServe());
    ran = false;
    bool servedFirst = false;
    service->whenCallsServed([&] {
        ran = true;
        servedFirst = !service->hasCallsToServe();
    });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60.0));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(servedFirst);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), u"newest words\n"_qs);
}

// The program is on the bus before it has built what the actions use: a call that comes in
// meanwhile is answered once it has, in its turn, never with "unavailable".
TEST_F(AutomationServiceTest, CallsMadeBeforeTheServiceServesAreAnsweredOnceItDoes)
{
    publish(::getuid(), false);
    QProcess process;
    process.start(QStringLiteral(PELLORA_APP), {u"--intent"_qs, u"latest"_qs});
    ASSERT_TRUE(process.waitForStarted(10'000));
    // Events are handled meanwhile: the call reaches the service and learns its caller.
    const bool ended =
        test::processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 1.0);
    EXPECT_FALSE(ended) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(service->hasCallsToServe());
    makeReachableModel({textItem(u"newest words"_qs, clock.now())});
    service->startServing();
    ASSERT_TRUE(
        test::processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60.0));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), u"newest words\n"_qs);
}

TEST_F(AutomationServiceTest, EveryActionRunsFromTheCommandLine)
{
    ViewModel &model = makeReachableModel({textItem(u"older words"_qs, clock.now().adding(-7200)),
                                           textItem(u"newest words"_qs, clock.now())});
    publish();
    const QString newestID = clipTitled(u"newest words"_qs).id().toString(QUuid::WithoutBraces);
    const QString olderID = clipTitled(u"older words"_qs).id().toString(QUuid::WithoutBraces);

    ClientRun run = client({u"latest"_qs});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, u"newest words\n"_qs);

    run = client({u"search"_qs, u"words"_qs});
    EXPECT_EQ(run.exitCode, 0);
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    ASSERT_EQ(lines.size(), 2);
    // One line per item: its identifier, title and subtitle.
    QStringList expected{newestID.toUpper() + u"\tnewest words\tText \u00B7 "_qs,
                         olderID.toUpper() + u"\tolder words\tText \u00B7 "_qs};
    expected.sort();
    EXPECT_TRUE(lines.at(0).startsWith(expected.at(0))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(expected.at(1))) << lines.at(1).toStdString();

    EXPECT_EQ(client({u"copy"_qs, olderID}).exitCode, 0);
    EXPECT_EQ(pasteboardText(), u"older words"_qs);
    EXPECT_EQ(client({u"paste"_qs, newestID}).exitCode, 0);
    EXPECT_EQ(pasteboardText(), u"newest words"_qs);
    EXPECT_EQ(pastesPosted, 1);

    run = client({u"create"_qs, u"-"_qs, u"--title"_qs, u"Signature"_qs, u"--snippet"_qs,
                  u"--keyword"_qs, u" ;sig "_qs},
                 u"Kind regards,\nAda"_qs.toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ClipboardItem created = model.clips().first();
    EXPECT_EQ(created.title(), u"Signature"_qs);
    EXPECT_EQ(created.plainText(), u"Kind regards,\nAda"_qs);
    EXPECT_TRUE(created.isPinned());
    EXPECT_EQ(created.snippet()->keyword, u";sig"_qs);

    EXPECT_EQ(client({u"pause"_qs, u"indefinitely"_qs}).exitCode, 0);
    EXPECT_TRUE(model.isPausedIndefinitely());
    EXPECT_EQ(client({u"resume"_qs}).exitCode, 0);
    EXPECT_FALSE(model.isPausedIndefinitely());

    // The pinned item stays, the item copied within the hour goes, the older one stays.
    EXPECT_EQ(client({u"clear"_qs, u"sixtyMinutes"_qs}).exitCode, 0);
    EXPECT_EQ(viewmodeltest::titles(model.clips()),
              (QStringList{u"Signature"_qs, u"older words"_qs}));

    run = client({u"--list"_qs});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.count(u'\n'), 4);
}

// A screenshot's text and QR payload, once read, are searched over the bus too: also after the
// screenshot was copied again.
TEST_F(AutomationServiceTest, ASearchFindsAnImageByWhatWasReadInItAfterItWasCopiedAgain)
{
    const QList<InMemoryPasteboard::ForeignItem> screenshot{
        {{PasteboardType::png, fixtureBytes(u"image/meeting-room.png"_qs)}}};
    analysesImagesForReal = true;
    defaults.setBool(u"features.ocrEnabled"_qs, true);
    ViewModel &model = makeReachableModel({textItem(u"older words"_qs, clock.now())});
    publish();
    copyAndCapture(screenshot);
    ASSERT_TRUE(waitForImageAnalyses());
    ASSERT_TRUE(model.clips().first().recognizedText());
    clock.advance(60);
    copyAndCapture(screenshot);
    const QString id = model.clips().first().id().toString(QUuid::WithoutBraces).toUpper();

    for (const QString &words : {u"meeting"_qs, u"room 4B"_qs, u"example.com/agenda"_qs}) {
        const ClientRun run = client({u"search"_qs, words});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(id + u'\t') && run.out.count(u'\n') == 1)
            << words.toStdString() << ": " << run.out.toStdString();
    }
}

// A terminal or a file of another encoding may hand in bytes that are not UTF-8: each such byte
// becomes U+FFFD on the way, and the rest of the text arrives as it was.
TEST_F(AutomationServiceTest, TextThatIsNotUtf8ArrivesWithItsBadBytesReplaced)
{
    ViewModel &model = makeReachableModel({textItem(u"older"_qs, clock.now())});
    publish();
    const ClientRun run =
        client({u"create"_qs, u"-"_qs},
               QByteArray("caf\xC3\xA9 \xFF\xFE and \xED\xA0\x80 or \xC0\xAF end"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(model.clips().first().plainText(),
              u"caf\u00E9 \uFFFD\uFFFD and \uFFFD\uFFFD\uFFFD or \uFFFD\uFFFD end"_qs);
}

// Help and version are printed and the program ends: no picker, no display needed.
TEST_F(AutomationServiceTest, HelpAndVersionPrintWithoutStartingTheApplication)
{
    for (const QString &option : {u"--help"_qs, u"-h"_qs}) {
        const ClientRun run = program({option});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(u"Usage: pellora "_qs)) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(u"--intent ACTION"_qs));
    }
    const ClientRun run = program({u"--version"_qs});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(u"^Pellora \\d+\\.\\d+\\.\\d+\n$"_qs).match(run.out).hasMatch())
        << run.out.toStdString();
}

TEST_F(AutomationServiceTest, FailuresArriveAsTheirTexts)
{
    ViewModel &model = makeReachableModel(
        {textItem(u"text"_qs, clock.now().adding(-10)), imageItem(u"photo"_qs, clock.now())});
    publish();
    const qsizetype stored = model.clips().size();

    ClientRun run = client({u"latest"_qs});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, failure(PelloraIntentError::Case::textUnavailable));
    EXPECT_TRUE(run.out.isEmpty());

    for (const QString &id : {u"not-an-id"_qs, u"00000000-0000-0000-0000-000000000000"_qs,
                              QUuid::createUuid().toString(QUuid::WithoutBraces)}) {
        run = client({u"paste"_qs, id});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, failure(PelloraIntentError::Case::itemUnavailable)) << id.toStdString();
    }
    EXPECT_EQ(pastesPosted, 0);

    // A text over the cap is refused whole, naming the limit; nothing is stored.
    run = client({u"create"_qs, u"-"_qs}, QByteArray(ViewModel::maximumIntentTextBytes + 1, 'x'));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, failure(PelloraIntentError::Case::textTooLong));
    EXPECT_EQ(model.clips().size(), stored);

    run = client({u"clear"_qs, u"today"_qs});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(u"Unknown Range: today."_qs));

    run = client({u"nonsense"_qs});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(u"Usage: pellora --intent"_qs));
}

TEST_F(AutomationServiceTest, OnlyThePermittedUserIsServed)
{
    ViewModel &model = makeReachableModel({textItem(u"private"_qs, clock.now())});
    publish(::getuid() + 1);

    for (const QStringList &words :
         {QStringList{u"latest"_qs}, QStringList{u"create"_qs, u"injected"_qs},
          QStringList{u"clear"_qs, u"fiveMinutes"_qs}}) {
        const ClientRun run = client(words);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, u"Not allowed.\n"_qs);
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(viewmodeltest::titles(model.clips()), QStringList{u"private"_qs});
}

TEST_F(AutomationServiceTest, OversizedArgumentsAreRefusedAndTheServiceKeepsAnswering)
{
    makeReachableModel({textItem(u"latest"_qs, clock.now())});
    publish();
    // Another connection of this process calls, without blocking the loop that serves.
    QDBusConnection caller =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"oversized-caller"_qs);
    ASSERT_TRUE(caller.isConnected());
    const auto call = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            PelloraAutomationService::serviceName, PelloraAutomationService::objectPath,
            PelloraAutomationService::interfaceName, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = caller.asyncCall(message, 120'000);
        EXPECT_TRUE(test::processEventsUntil([&] { return pending.isFinished(); }, 120.0));
        return pending.reply();
    };
    // 64 MiB on the bus, to methods that exist and one that does not: more than a connection
    // holds before it pauses reading, so the service must read on once it has refused.
    const QString huge(64 * 1024 * 1024, u'x');
    const QString tooLong = u"%1 is too long: at most %2 characters are accepted."_qs;
    const QString invalidArguments = u"org.freedesktop.DBus.Error.InvalidArgs"_qs;
    const struct {
        QString method;
        QVariantList arguments;
        QString errorName;
        QString errorMessage; // empty: Qt's own
    } cases[] = {
        {u"SearchClipboardHistory"_qs,
         {huge},
         invalidArguments,
         tooLong.arg(u"Query"_qs).arg(PelloraAutomationService::maximumQueryLength)},
        {u"PausePelloraMonitoring"_qs,
         {huge},
         invalidArguments,
         tooLong.arg(u"Duration"_qs).arg(PelloraAutomationService::maximumChoiceLength)},
        {u"CopyOrPasteClipboardItem"_qs,
         {huge.left(65), u"copy"_qs},
         invalidArguments,
         tooLong.arg(u"Clipboard Item"_qs).arg(PelloraAutomationService::maximumChoiceLength)},
        {u"NoSuchMethod"_qs, {huge}, u"org.freedesktop.DBus.Error.UnknownMethod"_qs, QString()},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.method.toStdString());
        const QDBusMessage reply = call(testCase.method, testCase.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), testCase.errorName);
        if (!testCase.errorMessage.isEmpty()) {
            EXPECT_EQ(reply.errorMessage(), testCase.errorMessage);
        }
        const QDBusMessage latest = call(u"GetLatestClip"_qs, {});
        ASSERT_EQ(latest.type(), QDBusMessage::ReplyMessage) << latest.errorMessage().toStdString();
        EXPECT_EQ(latest.arguments().value(0).toString(), u"latest"_qs);
    }
    QDBusConnection::disconnectFromBus(u"oversized-caller"_qs);
}

// Calls an action accepts can still fill what the connection reads ahead of its answers (the
// largest call): reading pauses while they are served, and goes on once they are released,
// which happens on the main thread here.
TEST_F(AutomationServiceTest, ReadingGoesOnAfterLargeCallsThatWereLetIn)
{
    ViewModel &model = makeReachableModel({textItem(u"latest"_qs, clock.now())});
    publish();
    QDBusConnection caller =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"large-caller"_qs);
    ASSERT_TRUE(caller.isConnected());
    const auto send = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            PelloraAutomationService::serviceName, PelloraAutomationService::objectPath,
            PelloraAutomationService::interfaceName, method);
        message.setArguments(arguments);
        return caller.asyncCall(message, 120'000);
    };
    // Each within the text cap; together three times what is read ahead.
    QList<QDBusPendingCall> calls;
    for (const QChar letter : {u'a', u'b', u'c'}) {
        calls.append(send(u"CreatePinnedClipboardItem"_qs,
                          {QString(ViewModel::maximumIntentTextBytes - 1, letter), QString(), false,
                           QString(), QString()}));
    }
    calls.append(send(u"SearchClipboardHistory"_qs, {u"latest"_qs}));
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return std::all_of(calls.begin(), calls.end(),
                               [](const QDBusPendingCall &call) { return call.isFinished(); });
        },
        120.0));
    for (const QDBusPendingCall &call : calls)
        EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
    EXPECT_EQ(model.clips().size(), 4);
    QDBusConnection::disconnectFromBus(u"large-caller"_qs);
}

TEST_F(AutomationServiceTest, WithoutARunningPelloraTheHistoryIsUnavailable)
{
    // Nobody serves the actions: the name is released and nothing starts in its place.
    bus->unregisterService(PelloraAutomationService::serviceName);
    const ClientRun run = client({u"latest"_qs});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, failure(PelloraIntentError::Case::appUnavailable));
}

} // namespace
} // namespace pellora::automationtest
