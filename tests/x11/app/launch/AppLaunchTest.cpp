// Pellora started as a program, with its own settings and history folders: a copy made by
// another process is stored, the tray icon or the shortcut opens the picker, and the chosen
// item is pasted into the window the user was in (a one-line editor of another process); a
// shortcut another process holds is reported, and so are settings set aside; without a tray
// the picker opens at the pointer; an argument it does not read ends the launch.
#include "app/LaunchNotice.h"
#include "automation/client/ServiceStart.h"
#include "e2e/support/AppUnderTest.h"
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "support/EventLoop.h"
#include "support/KeyboardState.h"
#include "support/Processes.h"
#include "support/Screenshot.h"
#include "viewmodel/PelloraIntentError.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora {
namespace {

using e2e::pickerHasTheKeyboard;
using e2e::pickerIsShown;
using e2e::xdotoolOutput;
using test::processEventsUntil;

unsigned modeOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

// The picker window's place on the screen.
QRect pickerGeometry(const QString &display = {})
{
    QRect geometry(-1, -1, 0, 0);
    const QString shell = xdotoolOutput({u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs,
                                         u"^Pellora$"_qs, u"getwindowgeometry"_qs,
                                         u"--shell"_qs},
                                        display);
    for (const QString &line : shell.split('\n')) {
        if (line.startsWith(u"X="_qs))
            geometry.moveLeft(line.mid(2).toInt());
        if (line.startsWith(u"Y="_qs))
            geometry.moveTop(line.mid(2).toInt());
        if (line.startsWith(u"WIDTH="_qs))
            geometry.setWidth(line.mid(6).toInt());
        if (line.startsWith(u"HEIGHT="_qs))
            geometry.setHeight(line.mid(7).toInt());
    }
    return geometry;
}

// The picker window's top-left corner.
QPoint pickerPosition(const QString &display)
{
    return pickerGeometry(display).topLeft();
}

class AppLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
        environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
        environment.remove(u"XCTestConfigurationFilePath"_qs);
        // Past the first run: capture is on.
        PosixFileSystem fileSystem;
        auto settings = JsonFileDefaultsStore::open(fileSystem, u"qen.pellora"_qs,
                                                    home.filePath(u"config/pellora"_qs));
        ASSERT_TRUE(settings);
        settings->setValue(u"onboarding.hasCompleted"_qs, DefaultsValue::boolean(true));
    }

    void TearDown() override
    {
        for (QProcess *process : {&second, &pellora, &target, &xclip, &holder, &windowManager,
                                  &privateServer})
            test::stopProcess(*process);
        test::releaseKeysOfAnInterruptedPaste();
    }

    QString historyFolder() const { return home.filePath(u"data/Pellora/History"_qs); }

    bool startPellora(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        pellora.setProcessEnvironment(environment);
        pellora.setProcessChannelMode(channels);
        pellora.start(QStringLiteral(PELLORA_APP), {});
        return pellora.waitForStarted(10000) && processEventsUntil(e2e::pelloraIsUp, 20);
    }

    bool startTarget()
    {
        target.setProcessEnvironment(environment);
        target.start(QStringLiteral(PELLORA_PASTE_TARGET), {QString()});
        return target.waitForStarted(10000) && processEventsUntil([&] {
                   targetOutput += QString::fromUtf8(target.readAllStandardOutput());
                   return targetOutput.contains(u"focused"_qs);
               }, 20);
    }

    void copyWithXclip(const QByteArray &text)
    {
        xclip.setProcessEnvironment(environment);
        xclip.start(u"xclip"_qs, {u"-i"_qs, u"-selection"_qs, u"clipboard"_qs});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(text);
        xclip.closeWriteChannel();
    }

    // The history on disk: the manifest, or the journal of the changes saved since it was
    // last written whole.
    bool manifestHolds(const QByteArray &text)
    {
        for (const QString &name : {u"/History.json"_qs, u"/History.journal"_qs}) {
            QFile file(historyFolder() + name);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                return true;
        }
        return false;
    }

    // The tray host (trayer) holds our one icon: its middle.
    QStringList trayIconCentre()
    {
        QProcess search;
        search.start(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--class"_qs,
                                    u"trayer"_qs, u"getwindowgeometry"_qs, u"--shell"_qs});
        search.waitForFinished(5000);
        int x = 0, y = 0, width = 0, height = 0;
        for (const QString &line : QString::fromUtf8(search.readAllStandardOutput()).split('\n')) {
            const QStringList pair = line.split('=');
            if (pair.size() != 2)
                continue;
            if (pair[0] == u"X") x = pair[1].toInt();
            if (pair[0] == u"Y") y = pair[1].toInt();
            if (pair[0] == u"WIDTH") width = pair[1].toInt();
            if (pair[0] == u"HEIGHT") height = pair[1].toInt();
        }
        if (width <= 1)
            return {};
        return {QString::number(x + width / 2), QString::number(y + height / 2)};
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess pellora;
    QProcess second;
    QProcess target;
    QProcess xclip;
    QProcess holder;
    QProcess windowManager;
    QProcess privateServer;
    QString targetOutput;

    bool targetReceived(const QByteArray &text)
    {
        return processEventsUntil([&] {
            targetOutput += QString::fromUtf8(target.readAllStandardOutput());
            return targetOutput.contains(QString::fromUtf8(text));
        }, 10);
    }

    // A display of its own with a window manager and no tray host; "" when it cannot start.
    QString startDisplayWithoutTray()
    {
        privateServer.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs,
                                         u"1024x768x24"_qs, u"-nolisten"_qs, u"tcp"_qs});
        if (!privateServer.waitForReadyRead(10000))
            return {};
        const QString display = u":"_qs + QString::fromUtf8(privateServer.readLine()).trimmed();
        environment.insert(u"DISPLAY"_qs, display);
        windowManager.setProcessEnvironment(environment);
        windowManager.start(u"openbox"_qs, {u"--sm-disable"_qs});
        if (!windowManager.waitForStarted(5000))
            return {};
        // The window manager is ready once it has announced itself on the root window.
        const bool managed = processEventsUntil([&] {
            QProcess xprop;
            xprop.start(u"xprop"_qs,
                        {u"-display"_qs, display, u"-root"_qs, u"_NET_SUPPORTING_WM_CHECK"_qs});
            xprop.waitForFinished(5000);
            return xprop.readAllStandardOutput().contains("window id");
        }, 20);
        return managed ? display : QString();
    }
};

TEST_F(AppLaunchTest, ACopyIsStoredAndPastedBackThroughTheTrayIcon)
{
    ASSERT_TRUE(startPellora());
    ASSERT_TRUE(startTarget());

    const QByteArray copied = "copied by another process";
    copyWithXclip(copied);
    ASSERT_TRUE(processEventsUntil([&] { return manifestHolds(copied); }, 20))
        << "the copy reached the history on disk";

    // The history is private: folders 0700, files 0600.
    EXPECT_EQ(modeOf(historyFolder()), 0700);
    EXPECT_EQ(modeOf(historyFolder() + u"/History.json"_qs), 0600);
    test::stopProcess(xclip);

    QStringList centre;
    ASSERT_TRUE(processEventsUntil([&] { return !(centre = trayIconCentre()).isEmpty(); }, 20));
    ASSERT_TRUE(test::xdotool({u"mousemove"_qs, centre[0], centre[1], u"click"_qs, u"1"_qs}));
    ASSERT_TRUE(processEventsUntil([] { return pickerIsShown(); }, 10)) << "the picker opened";
    // The picker has the keyboard: Return pastes the newest item into the editor.
    ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10));
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"Return"_qs}));
    EXPECT_TRUE(targetReceived(copied)) << targetOutput.toStdString();
    // The pasted chord is let go of completely: no key stays down for the user's next keys.
    EXPECT_TRUE(processEventsUntil([] { return test::noKeyIsDown(); }, 10));
}

TEST_F(AppLaunchTest, TheShortcutOpensAndClosesThePickerWithNumLockOnAndOff)
{
    ASSERT_TRUE(startPellora());
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "NumLock on" : "NumLock off");
        if (numLock) {
            ASSERT_TRUE(test::xdotool({u"key"_qs, u"Num_Lock"_qs}));
        }
        ASSERT_TRUE(test::xdotool({u"key"_qs, u"super+v"_qs}));
        EXPECT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10));
        ASSERT_TRUE(test::xdotool({u"key"_qs, u"super+v"_qs}));
        EXPECT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10));
    }
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"Num_Lock"_qs}));
}

TEST_F(AppLaunchTest, AShortcutAnotherProcessHoldsIsReportedAndTheTrayStillOpensThePicker)
{
    holder.start(PELLORA_GRAB_HOLDER, {u"v"_qs, u"64"_qs}); // Super+V
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAll().trimmed(), "grabbed");
    ASSERT_TRUE(startPellora(QProcess::SeparateChannels));
    QString errors;
    EXPECT_TRUE(processEventsUntil([&] {
        errors += QString::fromUtf8(pellora.readAllStandardError());
        return errors.contains(u"Super+V could not be registered (error 10). It may be reserved "
                               "by Linux or another app. Try Alt+Super+V, Ctrl+Super+V, or "
                               "another shortcut."_qs);
    }, 10)) << errors.toStdString();

    QStringList centre;
    ASSERT_TRUE(processEventsUntil([&] { return !(centre = trayIconCentre()).isEmpty(); }, 20));
    ASSERT_TRUE(test::xdotool({u"mousemove"_qs, centre[0], centre[1], u"click"_qs, u"1"_qs}));
    EXPECT_TRUE(processEventsUntil([] { return pickerIsShown(); }, 10));
}

TEST_F(AppLaunchTest, WithoutATrayThePickerOpensAtThePointerAndPastes)
{
    const QString display = startDisplayWithoutTray();
    ASSERT_FALSE(display.isEmpty());
    ASSERT_TRUE(startPellora());
    ASSERT_TRUE(startTarget());
    const QByteArray copied = "pasted without a tray";
    copyWithXclip(copied);
    ASSERT_TRUE(processEventsUntil([&] { return manifestHolds(copied); }, 20));
    test::stopProcess(xclip);

    xdotoolOutput({u"mousemove"_qs, u"300"_qs, u"200"_qs}, display);
    xdotoolOutput({u"key"_qs, u"super+v"_qs}, display);
    ASSERT_TRUE(processEventsUntil([&] { return pickerIsShown(display); }, 10));
    const QPoint origin = pickerPosition(display);
    EXPECT_LE(std::abs(origin.x() - 300), 40) << origin.x();
    EXPECT_LE(std::abs(origin.y() - 200), 40) << origin.y();
    ASSERT_TRUE(processEventsUntil([&] { return pickerHasTheKeyboard(display); }, 10));
    xdotoolOutput({u"key"_qs, u"Return"_qs}, display);
    EXPECT_TRUE(targetReceived(copied)) << targetOutput.toStdString();
}

// The hot keys are Pellora's from the moment it answers on the bus: Super+V pressed at once
// opens the picker, under the tray icon as always, and never reaches the window in front. A
// script started at login calls from the start and goes on calling, so the first answer is
// the first word that Pellora has started, and the start goes on between the calls.
TEST_F(AppLaunchTest, TheShortcutPressedAsSoonAsItAnswersOpensThePickerUnderTheTrayIcon)
{
    ASSERT_TRUE(startTarget());
    pellora.setProcessEnvironment(environment);
    pellora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pellora.start(QStringLiteral(PELLORA_APP), {});
    ASSERT_TRUE(pellora.waitForStarted(10000));
    int answers = 0;
    QTimer calls;
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> pending;
    QObject::connect(&calls, &QTimer::timeout, [&] {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            u"qen.pellora"_qs, u"/qen/pellora/Automation"_qs, u"qen.pellora.Automation"_qs,
            u"GetLatestClip"_qs);
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(
            QDBusConnection::sessionBus().asyncCall(call, 20000));
        // Pellora's answer (the history is empty: "no longer available"), not the bus's word
        // that nobody has the name yet.
        QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished,
                         [&answers](QDBusPendingCallWatcher *answer) {
                             if (!answer->isError() ||
                                 answer->error().name().startsWith(u"qen.pellora."_qs))
                                 ++answers;
                         });
        pending.push_back(std::move(watcher));
    });
    calls.start(5);
    ASSERT_TRUE(processEventsUntil([&] { return answers > 0; }, 20));
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"super+v"_qs}));
    calls.stop();

    ASSERT_TRUE(processEventsUntil([] { return pickerIsShown(); }, 10)) << "the picker opened";
    const QRect picker = pickerGeometry();
    QStringList icon;
    ASSERT_TRUE(processEventsUntil([&] { return !(icon = trayIconCentre()).isEmpty(); }, 20));
    const QPoint iconCentre(icon[0].toInt(), icon[1].toInt());
    EXPECT_GE(iconCentre.x(), picker.left()) << "the picker is not under the tray icon";
    EXPECT_LE(iconCentre.x(), picker.right()) << "the picker is not under the tray icon";
    EXPECT_GT(picker.top(), iconCentre.y()) << "the picker is not under the tray icon";

    // Back in the editor, a key typed there lands on its own: no "v" came before it.
    ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10));
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"Escape"_qs}));
    ASSERT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10));
    ASSERT_TRUE(test::xdotool({u"type"_qs, u"x"_qs}));
    ASSERT_TRUE(targetReceived("x")) << targetOutput.toStdString();
    EXPECT_FALSE(targetOutput.contains(u"v"_qs)) << targetOutput.toStdString();
}

TEST_F(AppLaunchTest, ASecondStartShowsTheFirstAndEnds)
{
    ASSERT_TRUE(startPellora());
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(PELLORA_APP), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(pellora.state(), QProcess::Running);
    EXPECT_TRUE(processEventsUntil([] { return pickerIsShown(); }, 10))
        << "the first copy shows its picker";
}

// The name is on the bus while the program is still starting: a script that finds it then is
// answered once the program is ready, never told that Pellora's history is unavailable.
TEST_F(AppLaunchTest, ACallMadeAsSoonAsTheNameIsThereIsAnsweredOnceTheProgramIsReady)
{
    pellora.setProcessEnvironment(environment);
    pellora.start(QStringLiteral(PELLORA_APP), {});
    ASSERT_TRUE(pellora.waitForStarted(10000));
    ASSERT_TRUE(processEventsUntil(e2e::pelloraOwnsItsBusName, 20));
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral(PELLORA_APP), {u"--intent"_qs, u"latest"_qs});
    ASSERT_TRUE(client.waitForFinished(30000));
    // The history is empty: the running program's own answer.
    EXPECT_EQ(QString::fromUtf8(client.readAllStandardError()),
              PelloraIntentError::description(PelloraIntentError::Case::itemUnavailable) +
                  u"\n"_qs);
    EXPECT_EQ(client.exitCode(), 1);
    EXPECT_EQ(pellora.state(), QProcess::Running);
}

TEST_F(AppLaunchTest, SettingsSetAsideAtStartAreNamedOnceAmongTheStartUpNotices)
{
    const struct {
        QByteArray file;
        QString notice;
    } cases[] = {
        {"{\"onboarding.hasCompleted\": {\"type\": \"bool\", \"value\": true},\n"
         " \"settings.maximumStoredClips\": {\"type\": \"integer\", \"value\": \"many\"}}\n",
         u"The setting “settings.maximumStoredClips” in “qen.pellora.json” could not be read "
         "and was reset to its default."_qs},
        {"not JSON", u"The settings in “qen.pellora.json” could not be read and were preserved as "
                     "“qen.pellora.json.corrupt-"_qs},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.file.toStdString());
        QFile settings(home.filePath(u"config/pellora/qen.pellora.json"_qs));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(testCase.file);
        settings.close();
        ASSERT_TRUE(startPellora(QProcess::SeparateChannels));
        QString errors;
        EXPECT_TRUE(processEventsUntil(
            [&] {
                errors += QString::fromUtf8(pellora.readAllStandardError());
                return errors.contains(testCase.notice);
            },
            10))
            << errors.toStdString();
        EXPECT_EQ(errors.count(testCase.notice), 1) << errors.toStdString();
        test::stopProcess(pellora);
    }
}

// Settings that another user owns (one who may write into a shared ~/.config) are neither used
// nor traded for the defaults: the start ends with a window that says whose they are, and they
// stay as they are.
TEST_F(AppLaunchTest, SettingsOfAnotherUserEndTheStartAndStayAsTheyAre)
{
    const QString folder = home.filePath(u"config/pellora"_qs);
    const QString file = folder + u"/qen.pellora.json"_qs;
    // Consent given, monitoring on, one clip kept: what another user may plant.
    const QByteArray planted =
        "{\"onboarding.hasCompleted\": {\"type\": \"bool\", \"value\": true},\n"
        " \"settings.isMonitoringEnabled\": {\"type\": \"bool\", \"value\": true},\n"
        " \"settings.maximumStoredClips\": {\"type\": \"integer\", \"value\": 1}}\n";
    {
        QFile settings(file);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(planted);
    }
    // Handed to another user (nobody), as only root can.
    if (::geteuid() != 0 || ::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0 ||
        ::chown(QFile::encodeName(file).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can hand the settings to another user";

    pellora.setProcessEnvironment(environment);
    pellora.setProcessChannelMode(QProcess::SeparateChannels);
    pellora.start(QStringLiteral(PELLORA_APP), {});
    ASSERT_TRUE(pellora.waitForStarted(10000));
    const QString refusal = LaunchNoticeText::settingsOfAnotherUser.arg(
        JsonFileDefaultsStore::folderOfAnotherUser.arg(folder, u"nobody (user ID 65534)"_qs));
    QString errors;
    EXPECT_TRUE(processEventsUntil(
        [&] {
            errors += QString::fromUtf8(pellora.readAllStandardError());
            return errors.contains(refusal);
        },
        20))
        << errors.toStdString();
    // The window that says so (the screen is kept for people to look at); the start ends once
    // it is closed.
    EXPECT_EQ(pellora.state(), QProcess::Running);
    QProcess close;
    close.start(u"xdotool"_qs, {u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs, u"--name"_qs,
                                u"^Pellora$"_qs, u"windowactivate"_qs, u"--sync"_qs});
    EXPECT_TRUE(close.waitForFinished(10000));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        test::screenshotFolder() + u"/settings-of-another-user.png"_qs);
    close.start(u"xdotool"_qs, {u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(close.waitForFinished(10000));
    ASSERT_TRUE(processEventsUntil([&] { return pellora.state() == QProcess::NotRunning; }, 10));
    EXPECT_EQ(pellora.exitCode(), 1);
    EXPECT_FALSE(e2e::pelloraOwnsItsBusName());

    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), planted);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"qen.pellora.json"_qs});
    EXPECT_FALSE(QFileInfo::exists(historyFolder() + u"/History.json"_qs));
}

// The same refusal inside the desktop session and outside any (a console, a service), made
// before anything needs a display, by the command and by the application it hands starts to.
TEST_F(AppLaunchTest, AnArgumentItDoesNotReadEndsTheLaunchBeforeAnythingOpens)
{
    const struct {
        QStringList arguments;
        QString refusal;
    } cases[] = {
        {{u"--bogus"_qs},
         u"pellora: unknown option --bogus\nRun pellora --help to see the options.\n"_qs},
        {{u"latest"_qs},
         u"pellora: unexpected argument latest\nRun pellora --help to see the options.\n"_qs},
        // The toolkit's options and their values are passed over; the word after them is not.
        {{u"-platform"_qs, u"offscreen"_qs, u"--ui-testing"_qs, u"-x"_qs},
         u"pellora: unknown option -x\nRun pellora --help to see the options.\n"_qs},
    };
    QProcessEnvironment withoutDisplay = environment;
    withoutDisplay.remove(u"DISPLAY"_qs);
    withoutDisplay.remove(u"WAYLAND_DISPLAY"_qs);
    const struct {
        const char *name;
        const QProcessEnvironment &environment;
    } sessions[] = {{"in the session", environment}, {"without a display", withoutDisplay}};
    for (const QString &program :
         {QStringLiteral(PELLORA_APP), QStringLiteral(PELLORA_APPLICATION)}) {
        for (const auto &session : sessions) {
            for (const auto &testCase : cases) {
                SCOPED_TRACE(program.toStdString() + " " + session.name + " " +
                             testCase.arguments.join(u' ').toStdString());
                pellora.setProcessEnvironment(session.environment);
                pellora.start(program, testCase.arguments);
                ASSERT_TRUE(pellora.waitForStarted(10000));
                ASSERT_TRUE(
                    processEventsUntil([&] { return pellora.state() == QProcess::NotRunning; }, 20))
                    << "it went on starting";
                EXPECT_EQ(pellora.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(pellora.exitCode(), 2);
                const QString errors = QString::fromUtf8(pellora.readAllStandardError());
                EXPECT_TRUE(errors.endsWith(testCase.refusal)) << errors.toStdString();
                EXPECT_TRUE(pellora.readAllStandardOutput().isEmpty());
                // Nothing was claimed: no history folder, no name on the bus.
                EXPECT_FALSE(QFileInfo::exists(historyFolder()));
                EXPECT_FALSE(e2e::pelloraOwnsItsBusName());
            }
        }
    }
}

// Without a display the program cannot come up: it says so and ends before it claims anything,
// whether a user or the session bus started it (the bus reports the status to its caller).
TEST_F(AppLaunchTest, WithoutADisplayItSaysItNeedsAGraphicalSessionAndEnds)
{
    QProcessEnvironment withoutDisplay = environment;
    withoutDisplay.remove(u"DISPLAY"_qs);
    withoutDisplay.remove(u"WAYLAND_DISPLAY"_qs);
    withoutDisplay.remove(u"QT_QPA_PLATFORM"_qs);
    QProcessEnvironment xcbNamed = withoutDisplay;
    xcbNamed.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    for (const QProcessEnvironment &session : {withoutDisplay, xcbNamed}) {
        SCOPED_TRACE(session.value(u"QT_QPA_PLATFORM"_qs).toStdString());
        pellora.setProcessEnvironment(session);
        pellora.start(QStringLiteral(PELLORA_APP), {});
        ASSERT_TRUE(pellora.waitForStarted(10000));
        ASSERT_TRUE(
            processEventsUntil([&] { return pellora.state() == QProcess::NotRunning; }, 20))
            << "it went on starting";
        EXPECT_EQ(pellora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pellora.exitCode(), serviceStart::noGraphicalSessionStatus);
        EXPECT_EQ(QString::fromLocal8Bit(pellora.readAllStandardError()),
                  LaunchNoticeText::needsGraphicalSession + u'\n');
        EXPECT_FALSE(QFileInfo::exists(historyFolder()));
        EXPECT_FALSE(e2e::pelloraOwnsItsBusName());
    }
}

// The toolkit's options stay the toolkit's: without a display, "-platform offscreen" starts it.
TEST_F(AppLaunchTest, WithoutADisplayTheToolkitsOwnOptionsStillStartIt)
{
    QProcessEnvironment withoutDisplay = environment;
    withoutDisplay.remove(u"DISPLAY"_qs);
    withoutDisplay.remove(u"WAYLAND_DISPLAY"_qs);
    pellora.setProcessEnvironment(withoutDisplay);
    pellora.start(QStringLiteral(PELLORA_APP), {u"-platform"_qs, u"offscreen"_qs});
    ASSERT_TRUE(pellora.waitForStarted(10000));
    EXPECT_TRUE(processEventsUntil(e2e::pelloraIsUp, 20));
    EXPECT_EQ(pellora.state(), QProcess::Running);
}

} // namespace
} // namespace pellora
