// `pellora --intent` on a session bus that admits other users: it calls the holder of
// Pellora's name only when that program runs as the caller's user. The other user is "nobody",
// switched to with setpriv, which only root may do.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pellora {
namespace {

constexpr uint otherUser = 65534; // nobody

class SharedBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can run a program as another user";
        ASSERT_TRUE(folder.isValid());
        // Another user reaches the holder's copy of the program through this folder.
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ExeOwner | QFile::ReadOther |
                                                             QFile::ExeOther));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_NAME_HOLDER), holderProgram()));
        QFile config(folder.filePath(u"bus.conf"_qs));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // A session bus, except that every user may connect to it.
        const QByteArray socket =
            "pellora-test-" + QFile::encodeName(QDir(folder.path()).dirName());
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type>"
                     "<listen>unix:abstract=" +
                     socket +
                     "</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        bus.start(u"dbus-daemon"_qs,
                  {u"--config-file"_qs, config.fileName(), u"--nofork"_qs, u"--print-address"_qs});
        ASSERT_TRUE(bus.waitForReadyRead(10'000)) << "dbus-daemon did not start";
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }

    void TearDown() override
    {
        for (QProcess *process : {&holder, &bus}) {
            process->kill();
            process->waitForFinished(5'000);
        }
    }

    QString holderProgram() const { return folder.filePath(u"automation_name_holder"_qs); }

    enum class Holding { steadily, flickering };

    // The holder on the bus, as the test's user or as another one.
    void holdTheName(std::optional<uint> user, Holding holding = Holding::steadily)
    {
        QStringList arguments{holderProgram(), address, u"text of the holder"_qs};
        if (holding == Holding::flickering)
            arguments.append(u"--flicker"_qs);
        if (user) {
            const QString id = QString::number(*user);
            arguments =
                QStringList{u"--reuid"_qs, id, u"--regid"_qs, id, u"--clear-groups"_qs, u"--"_qs} +
                arguments;
        }
        holder.start(user ? u"setpriv"_qs : arguments.takeFirst(), arguments);
        ASSERT_TRUE(holder.waitForReadyRead(10'000)) << holder.readAllStandardError().toStdString();
        ASSERT_EQ(holder.readLine(), "holding\n");
    }

    struct Outcome {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    Outcome runCommand(const QStringList &words)
    {
        QProcess command;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, address);
        command.setProcessEnvironment(environment);
        command.start(QStringLiteral(PELLORA_COMMAND), QStringList{u"--intent"_qs} + words);
        if (!command.waitForFinished(30'000))
            return {};
        return {command.exitCode(), command.readAllStandardOutput(),
                command.readAllStandardError()};
    }

    QTemporaryDir folder;
    QProcess bus;
    QProcess holder;
    QString address;
};

TEST_F(SharedBusTest, AHolderOfTheCallersOwnUserIsCalled)
{
    holdTheName(std::nullopt);
    const Outcome latest = runCommand({u"latest"_qs});
    EXPECT_EQ(latest.exitCode, 0) << latest.err.toStdString();
    EXPECT_EQ(latest.out, "text of the holder\n");
    EXPECT_TRUE(holder.waitForReadyRead(5'000));
    EXPECT_EQ(holder.readAll(), "called GetLatestClip\n");
}

TEST_F(SharedBusTest, AHolderOfAnotherUserIsNeitherCalledNorBelieved)
{
    holdTheName(otherUser);
    const QByteArray refusal = "Another user's program holds Pellora's name on the session bus "
                               "(user ID 65534): pellora --intent works only with your own "
                               "Pellora.\n";
    const QStringList calls[] = {{u"latest"_qs}, {u"create"_qs, u"a secret of the caller"_qs}};
    for (const QStringList &words : calls) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const Outcome run = runCommand(words);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_EQ(run.err, refusal);
    }
    // Whatever reached the holder would be on its output by now: the calls above were answered.
    holder.kill();
    holder.waitForFinished(5'000);
    EXPECT_EQ(holder.readAll(), QByteArray());
}

// Another user's program lets the name go and takes it back again and again: a look that
// finds the name free is followed by a call that the other program would receive, were the
// call sent to the name rather than to a holder that was checked.
TEST_F(SharedBusTest, ANameTakenBetweenTheLookAndTheCallReceivesNothing)
{
    holdTheName(otherUser, Holding::flickering);
    for (int run = 0; run < 200; ++run) {
        const Outcome create = runCommand({u"create"_qs, u"a secret of the caller"_qs});
        ASSERT_EQ(create.exitCode, 1) << "run " << run;
        ASSERT_EQ(create.out, QByteArray());
    }
    holder.kill();
    holder.waitForFinished(5'000);
    EXPECT_EQ(holder.readAll(), QByteArray());
}

} // namespace
} // namespace pellora
