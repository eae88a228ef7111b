#include "platform/loginitem/XdgAutostartLoginItem.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pellora {
namespace {

// The Exec value as a desktop launcher reads it: the string escapes first, then the quoting
// rule splits the arguments, then "%%" becomes "%". Any other field code fails the parse, as
// nothing in our entry may look like one.
std::optional<QStringList> launcherArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            unescaped.append(value[i]);
            continue;
        }
        const QChar next = value[++i];
        unescaped.append(next == u's'   ? QChar(u' ')
                         : next == u'n' ? QChar(u'\n')
                         : next == u't' ? QChar(u'\t')
                         : next == u'r' ? QChar(u'\r')
                                        : next);
    }
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < unescaped.size() &&
                       QStringLiteral("\"`$\\").contains(unescaped[i + 1])) {
                current.append(unescaped[++i]);
            } else {
                current.append(c);
            }
        } else if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else if (c == u'%') {
            if (i + 1 == unescaped.size() || unescaped[i + 1] != u'%')
                return std::nullopt;
            current.append(u'%');
            inArgument = true;
            ++i;
        } else {
            if (QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c))
                return std::nullopt; // reserved outside quotes
            current.append(c);
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    // Inside quotes "%%" is still a literal percent sign.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QString execValueOf(const QByteArray &entry)
{
    for (const QByteArray &line : entry.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

unsigned permissionsOf(const QString &path)
{
    struct stat status;
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

TEST(DesktopEntryExecTest, ArgumentsSurviveTheLauncherUnchanged)
{
    const QStringList cases[] = {
        {"/usr/bin/pellora"},
        {"/opt/My Apps/pellora"},
        {"/home/u/100%/pellora", "--flag"},
        {"/tmp/a\"b'c\\d$e`f/pellora"},
        {"/tmp/semi;colon & pipe|(x)/pellora*?#~<>"},
        {"/tmp/%f %u %%/pellora"},
        {"/tmp/tab\there/new\nline/pellora"},
        {"/tmp/back\\\\slashes\\/pellora"},
    };
    for (const QStringList &arguments : cases) {
        const QString value = desktopEntryExecValue(arguments);
        EXPECT_FALSE(value.contains(u'\n')) << value.toStdString();
        QStringList expected = arguments;
        if (arguments.first().contains(u'%'))
            expected.prepend("/usr/bin/env");
        EXPECT_EQ(launcherArguments(value), expected) << value.toStdString();
    }
    EXPECT_EQ(desktopEntryExecValue({"/usr/bin/pellora"}), QStringLiteral("/usr/bin/pellora"));
}

class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    QString autostart() const { return files.path("config/autostart"); }

    FaultInjectingFileSystem files;
};

TEST_F(XdgAutostartLoginItemTest, RegisterWritesAPrivateEntryAndUnregisterRemovesIt)
{
    XdgAutostartLoginItem item(files, "/opt/Pellora App/pellora", autostart());
    EXPECT_EQ(item.filePath(), autostart() + "/qen.pellora.desktop");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(permissionsOf(item.filePath()), 0600u);
    EXPECT_EQ(permissionsOf(autostart()), 0700u);
    EXPECT_EQ(permissionsOf(files.path("config")), 0700u);
    EXPECT_EQ(files.readFile(item.filePath()), item.entryContents());

    item.registerItem(); // again: still one good entry
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);

    item.unregisterItem();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(files.exists(item.filePath()));
    EXPECT_NO_THROW(item.unregisterItem()); // nothing to remove is not a failure
}

TEST_F(XdgAutostartLoginItemTest, EntriesSwitchedOffOrOfAnotherExecutableAreNotRegistered)
{
    XdgAutostartLoginItem item(files, "/usr/bin/pellora", autostart());
    files.createFolder(autostart());
    const QByteArray good = item.entryContents();
    const struct {
        QByteArray contents;
        LoginItemStatus status;
    } cases[] = {
        {good, LoginItemStatus::enabled},
        {good + "Hidden=true\n", LoginItemStatus::notRegistered},
        {QByteArray(good).replace("X-GNOME-Autostart-enabled=true",
                                  "X-GNOME-Autostart-enabled=false"),
         LoginItemStatus::notRegistered},
        {QByteArray(good).replace("/usr/bin/pellora", "/old/place/pellora"),
         LoginItemStatus::notRegistered},
        {good + "[Desktop Action x]\nHidden=true\n", LoginItemStatus::enabled},
        {QByteArray(70 * 1024, '#'), LoginItemStatus::notRegistered},
    };
    for (const auto &testCase : cases) {
        files.writeFileAtomically(item.filePath(), testCase.contents);
        EXPECT_EQ(item.status(), testCase.status) << testCase.contents.left(300).toStdString();
    }
    // Switching the item on replaces whatever was there with a working entry.
    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST_F(XdgAutostartLoginItemTest, FailuresSayWhatFailedAndKeepTheState)
{
    XdgAutostartLoginItem item(files, "/usr/bin/pellora", autostart());
    files.failNext(FileSystemStep::writeData, ENOSPC);
    try {
        item.registerItem();
        FAIL() << "registering should have failed";
    } catch (const LoginItemError &error) {
        EXPECT_EQ(error.errorCase(), LoginItemError::Case::registrationFailed);
        EXPECT_TRUE(
            error.errorDescription().startsWith("Pellora could not be set to open at login: "));
        EXPECT_TRUE(error.errorDescription().contains("No space left on device"))
            << error.errorDescription().toStdString();
    }
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.registerItem();
    files.failNext(FileSystemStep::removeItem, EACCES);
    try {
        item.unregisterItem();
        FAIL() << "unregistering should have failed";
    } catch (const LoginItemError &error) {
        EXPECT_TRUE(error.errorDescription().startsWith(
            "Pellora could not be removed from the login items: "));
    }
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

// A copy started from its build folder logs in with the installed program when there is one.
TEST(LoginItemProgramTest, TheInstalledProgramWhenItIsThereElseTheRunningOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString running = folder.filePath(QStringLiteral("build/pellora"));
    const QString installed = folder.filePath(QStringLiteral("bin/pellora"));
    EXPECT_EQ(programToStartAtLogin(running, installed), running); // not installed
    EXPECT_EQ(programToStartAtLogin(running, QString()), running);

    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(programToStartAtLogin(running, installed), running); // not executable
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    EXPECT_EQ(programToStartAtLogin(running, installed), installed);
    EXPECT_EQ(programToStartAtLogin(installed, installed), installed);
}

TEST(InMemoryLoginItemTest, FailsWithTheReasonItWasGiven)
{
    InMemoryLoginItem item;
    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    item.failureReason = QStringLiteral("Operation not permitted");
    EXPECT_THROW(item.unregisterItem(), LoginItemError);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(item.registrations, 1);
    EXPECT_EQ(item.unregistrations, 1);
}

// The entry, written for a program whose folder name holds a space, "%", quotes, a backslash
// and "$", passes desktop-file-validate and starts that program when its Exec line is run.
class AutostartLaunchTest : public XdgAutostartLoginItemTest {
protected:
    void SetUp() override
    {
        const QString folder = files.path("Pel lo%ra \"q'uote\\ $HOME");
        ASSERT_TRUE(QDir().mkpath(folder));
        marker = files.path("started");
        program = folder + "/pellora probe";
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$PELLORA_PROBE_MARKER\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PELLORA_PROBE_MARKER", QFile::encodeName(marker));
    }

    void TearDown() override { qunsetenv("PELLORA_PROBE_MARKER"); }

    bool programStarted()
    {
        return test::processEventsUntil([&] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) && file.readAll() == program.toUtf8();
        });
    }

    QString program;
    QString marker;
};

TEST_F(AutostartLaunchTest, TheEntryIsValidAndItsExecLineStartsTheProgram)
{
    XdgAutostartLoginItem item(files, program, autostart());
    item.registerItem();

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is not installed";
    QProcess validate;
    validate.start(validator, {item.filePath()});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput().trimmed(), QByteArray());

    const std::optional<QStringList> arguments =
        launcherArguments(execValueOf(files.readFile(item.filePath())));
    ASSERT_TRUE(arguments);
    ASSERT_EQ(*arguments, (QStringList{"/usr/bin/env", program}));
    QProcess started;
    started.start(arguments->first(), arguments->mid(1));
    ASSERT_TRUE(started.waitForFinished(10000));
    EXPECT_TRUE(programStarted());
}

TEST_F(AutostartLaunchTest, GLibsLauncherStartsTheProgramFromTheEntry)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    XdgAutostartLoginItem item(files, program, autostart());
    item.registerItem();
    QProcess launch;
    launch.start(gio, {"launch", item.filePath()});
    ASSERT_TRUE(launch.waitForFinished(10000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    EXPECT_TRUE(programStarted());
}

} // namespace
} // namespace pellora
