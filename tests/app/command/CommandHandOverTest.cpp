// The real `pellora` command, copied into a folder of the test's own beside a stand-in
// application (a shell script): it answers help, version and automation itself and hands every
// other start over to the application as the same process, arguments, environment, standard
// streams and exit status.
#include "app/command/ProgramCommandLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

struct Outcome {
    qint64 processId = 0;
    int exitCode = -1;
    QString out;
    QString err;
};

class CommandHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_COMMAND), command()));
        // The stand-in says which process it is, what it was given and that it ran.
        placeApplication("#!/bin/sh\n"
                         "echo \"pid $$\"\n"
                         "for word in \"$@\"; do echo \"argument [$word]\"; done\n"
                         "echo \"probe [$PELLORA_TEST_PROBE]\"\n"
                         "echo \"input [$(cat)]\"\n"
                         "exit 7\n");
    }

    QString command() const { return folder.filePath(u"pellora"_qs); }
    QString application() const { return folder.filePath(u"pellora-app"_qs); }

    void placeApplication(const QByteArray &script) const
    {
        QFile file(application());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    Outcome runCommand(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PELLORA_TEST_PROBE"_qs, u"passed on"_qs);
        // No session bus: the automation client fails at once instead of calling anyone.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs,
                           u"unix:path=/nonexistent/pellora-test-bus"_qs);
        process.setProcessEnvironment(environment);
        process.start(command(), arguments);
        if (!process.waitForStarted(10'000))
            return {};
        const qint64 processId = process.processId();
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {processId, process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir folder;
};

TEST_F(CommandHandOverTest, EveryOtherStartBecomesTheApplicationInTheSameProcess)
{
    const Outcome run = runCommand({u"--ui-testing"_qs, u"two words"_qs, QString()}, "typed");
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.out, u"pid %1\n"
                       "argument [--ui-testing]\n"
                       "argument [two words]\n"
                       "argument []\n"
                       "probe [passed on]\n"
                       "input [typed]\n"_qs.arg(run.processId));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const Outcome plain = runCommand({});
    EXPECT_EQ(plain.exitCode, 7);
    EXPECT_TRUE(plain.out.startsWith(u"pid %1\nprobe"_qs.arg(plain.processId)));
}

TEST_F(CommandHandOverTest, HelpVersionAndAutomationNeverStartTheApplication)
{
    placeApplication("#!/bin/sh\necho started\nexit 7\n");
    const QString usage = QString::fromUtf8(programCommandLineTexts::usage.data(),
                                            qsizetype(programCommandLineTexts::usage.size()));
    const struct {
        QStringList arguments;
        int exitCode;
        QString outStart;
        QString errStart;
    } cases[] = {
        {{u"--help"_qs}, 0, usage, QString()},
        {{u"-h"_qs, u"--ui-testing"_qs}, 0, usage, QString()},
        {{u"--version"_qs}, 0, u"Pellora "_qs, QString()},
        {{u"--intent"_qs}, 2, QString(), u"Usage: pellora --intent"_qs},
        {{u"--intent"_qs, u"latest"_qs},
         1,
         QString(),
         u"Pellora's local history is unavailable.\n"_qs},
    };
    for (const auto &row : cases) {
        const Outcome run = runCommand(row.arguments);
        const std::string name = row.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, row.exitCode) << name;
        EXPECT_FALSE(run.out.contains(u"started"_qs)) << name;
        EXPECT_TRUE(run.out.startsWith(row.outStart)) << name << ": " << run.out.toStdString();
        EXPECT_EQ(run.out.isEmpty(), row.outStart.isEmpty()) << name;
        EXPECT_TRUE(run.err.startsWith(row.errStart)) << name << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.isEmpty(), row.errStart.isEmpty()) << name;
    }
    // Later words are the application's: an option in second place is handed over.
    EXPECT_EQ(runCommand({u"--ui-testing"_qs, u"--version"_qs}).out, u"started\n"_qs);
}

TEST_F(CommandHandOverTest, AMissingApplicationIsReportedAndNotTakenForSuccess)
{
    ASSERT_TRUE(QFile::remove(application()));
    const Outcome run = runCommand({});
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith(u"pellora: cannot run "_qs)) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(u"/pellora-app: No such file or directory\n"_qs))
        << run.err.toStdString();
}

} // namespace
} // namespace pellora
