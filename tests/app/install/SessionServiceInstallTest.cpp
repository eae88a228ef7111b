// The session bus's service file and the systemd user unit that `cmake --install` writes, under
// prefixes whose characters each of them reads in its own way: the bus starts the program the
// service file names, and systemd takes the unit and finds its program. A prefix that either
// could not start the program from is refused before anything is installed.
#include "InstallRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::contentsOf;
using test::Finished;
using test::runToTheEnd;

// Installs only the session service's files, which takes a moment.
Finished installSessionService(const QString &prefix)
{
    return runToTheEnd(QStringLiteral(PELLORA_CMAKE),
                       {u"--install"_qs, QStringLiteral(PELLORA_BUILD_DIR), u"--prefix"_qs, prefix,
                        u"--component"_qs, u"session_service"_qs});
}

// A stand-in for the installed command: it writes the path it was started as into marker.
void placeStandIn(const QString &program, const QString &marker)
{
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(marker) + "'\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What a bus of the test's own, reading service files in servicesFolder, starts for a call to
// Pellora's name: the path the stand-in wrote, once it has.
QString programStartedByTheBus(const QString &servicesFolder, const QString &marker)
{
    QTemporaryDir folder;
    QFile config(folder.filePath(u"bus.conf"_qs));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                 "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                 "<auth>EXTERNAL</auth><servicedir>" +
                 servicesFolder.toHtmlEscaped().toUtf8() +
                 "</servicedir><policy context=\"default\"><allow send_destination=\"*\"/>"
                 "<allow receive_sender=\"*\"/>"
                 "<allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    QProcess bus;
    bus.start(u"dbus-daemon"_qs,
              {u"--config-file"_qs, config.fileName(), u"--nofork"_qs, u"--print-address"_qs});
    if (!bus.waitForReadyRead(10'000))
        return {};
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    // The stand-in ends without taking the name: the bus answers with its failure.
    runToTheEnd(u"dbus-send"_qs, {u"--bus=%1"_qs.arg(address), u"--print-reply"_qs,
                                 u"--dest=org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs,
                                 u"org.freedesktop.DBus.StartServiceByName"_qs,
                                 u"string:qen.pellora"_qs, u"uint32:0"_qs});
    for (int wait = 0; wait < 100 && !QFile::exists(marker); ++wait)
        QThread::msleep(50);
    bus.kill();
    bus.waitForFinished(5'000);
    return contentsOf(marker);
}

TEST(SessionServiceInstallTest, TheBusAndSystemdStartTheProgramUnderAnyPrefixTheyCan)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString prefix = folder.filePath(u"Pellora 100% copy; #1 (é=&)"_qs);
    const Finished install = installSessionService(prefix);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    const QString program = prefix + u"/bin/pellora"_qs;
    const QString marker = folder.filePath(u"started"_qs);
    placeStandIn(program, marker);

    EXPECT_EQ(programStartedByTheBus(prefix + u"/share/dbus-1/services"_qs, marker), program);

    if (QStandardPaths::findExecutable(u"systemd-analyze"_qs).isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    // systemd reads the unit as it would start it, and checks that its program is there.
    const Finished verify = runToTheEnd(
        u"systemd-analyze"_qs,
        {u"verify"_qs, u"--man=no"_qs, prefix + u"/share/systemd/user/qen.pellora.service"_qs});
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
    EXPECT_EQ(verify.err, QString());
}

TEST(SessionServiceInstallTest, APrefixSystemdCannotStartAProgramFromIsRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString &name : {u"a$HOME"_qs, u"a\"quote"_qs, u"a`back`quote"_qs,
                                u"a'quote"_qs, u"a\\backslash"_qs, u"a\nline"_qs}) {
        SCOPED_TRACE(name.toStdString());
        const QString prefix = folder.filePath(name);
        const Finished install = installSessionService(prefix);
        EXPECT_NE(install.exitCode, 0);
        // CMake wraps the message's lines.
        EXPECT_TRUE(install.err.simplified().contains(
            u"Pellora cannot be installed with its program at \"%1/bin/pellora\": systemd"_qs
                .arg(prefix)
                .simplified()))
            << install.err.toStdString();
        EXPECT_FALSE(QFile::exists(prefix)) << "something was installed";
    }
}

} // namespace
} // namespace pellora
