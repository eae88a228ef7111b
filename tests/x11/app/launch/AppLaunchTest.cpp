// Pellora started as a program, with its own settings and history folders: a copy made by
// another process is stored, the tray icon opens the picker, and the chosen item is pasted
// into the window the user was in (a one-line editor of another process).
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pellora {
namespace {

using test::processEventsUntil;

unsigned modeOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

// The picker's window ("Pellora") is mapped.
bool pickerIsShown()
{
    QProcess search;
    search.start(u"xdotool"_qs,
                 {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Pellora$"_qs});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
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
        for (QProcess *process : {&second, &pellora, &target, &xclip})
            test::stopProcess(*process);
    }

    QString historyFolder() const { return home.filePath(u"data/Pellora/History"_qs); }

    bool startPellora()
    {
        pellora.setProcessEnvironment(environment);
        pellora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pellora.start(QStringLiteral(PELLORA_APP), {});
        return pellora.waitForStarted(10000) && processEventsUntil([] {
                   return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                       u"qen.pellora"_qs);
               }, 20);
    }

    bool startTarget()
    {
        target.start(QStringLiteral(PELLORA_PASTE_TARGET), {QString()});
        return target.waitForStarted(10000) && processEventsUntil([&] {
                   targetOutput += QString::fromUtf8(target.readAllStandardOutput());
                   return targetOutput.contains(u"focused"_qs);
               }, 20);
    }

    void copyWithXclip(const QByteArray &text)
    {
        xclip.start(u"xclip"_qs, {u"-i"_qs, u"-selection"_qs, u"clipboard"_qs});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(text);
        xclip.closeWriteChannel();
    }

    bool manifestHolds(const QByteArray &text)
    {
        QFile manifest(historyFolder() + u"/History.json"_qs);
        return manifest.open(QIODevice::ReadOnly) && manifest.readAll().contains(text);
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
    QString targetOutput;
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
    ASSERT_TRUE(processEventsUntil(pickerIsShown, 10)) << "the picker opened";
    // The picker has the keyboard: Return pastes the newest item into the editor.
    processEventsUntil([] { return false; }, 0.3);
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"Return"_qs}));
    EXPECT_TRUE(processEventsUntil([&] {
        targetOutput += QString::fromUtf8(target.readAllStandardOutput());
        return targetOutput.contains(QString::fromUtf8(copied));
    }, 10)) << targetOutput.toStdString();
}

TEST_F(AppLaunchTest, ASecondStartShowsTheFirstAndEnds)
{
    ASSERT_TRUE(startPellora());
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(PELLORA_APP), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(pellora.state(), QProcess::Running);
    EXPECT_TRUE(processEventsUntil(pickerIsShown, 10)) << "the first copy shows its picker";
}

} // namespace
} // namespace pellora
