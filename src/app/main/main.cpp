#include "app/LaunchClaim.h"
#include "app/PelloraApp.h"
#include "app/PelloraStatusIconRenderer.h"
#include "app/TerminationSignals.h"
#include "app/command/ProgramCommandLine.h"
#include "app/command/ProgramFiles.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QProcessEnvironment>

#include <cstdio>
#include <malloc.h>
#include <sys/prctl.h>

int main(int argc, char *argv[])
{
    // Started on its own rather than through the `pellora` command, it answers the same.
    if (const std::optional<int> status = pellora::runWithoutInterface(argc, argv))
        return *status;
    // The command execs this program in its own process: the process keeps the command's
    // name (ps, top, killall pellora), not that of the file behind it.
    ::prctl(PR_SET_NAME, pellora::ProgramFiles::commandName.toLatin1().constData());
    // Every save encodes the whole manifest into a buffer of a megabyte or more. Such buffers
    // go straight to their own mappings and back to the system when freed; left to the heap
    // (where glibc puts them once large blocks have been freed) they leave it fragmented and
    // the idle program grows with each capture.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QApplication application(argc, argv);
    // The toolkit has taken its own options out of the arguments: anything else left that this
    // program does not read ends the launch before anything opens or is claimed.
    if (const std::optional<QString> unread =
            pellora::RunModes::unreadArgument(QApplication::arguments())) {
        std::fputs(pellora::refusalOfArgument(*unread).toLocal8Bit().constData(), stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("qen.pellora"));
    QApplication::setDesktopFileName(QStringLiteral("qen.pellora"));
    QApplication::setWindowIcon(pellora::PelloraStatusIconRenderer::applicationIcon());
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    const pellora::RunModes modes = pellora::RunModes::decide(
        QApplication::arguments(), QProcessEnvironment::systemEnvironment(),
        QApplication::applicationPid(), QDir::tempPath());
    // Before anything opens the history, grabs a key or shows an icon: a second copy ends here.
    pellora::LaunchClaim claim =
        pellora::claimLaunch(modes, pellora::PelloraApp::historyFolder(modes));
    if (claim.exitCode)
        return *claim.exitCode;
    pellora::PelloraApp pellora(modes);
    if (!pellora.finishLaunching(std::move(claim.singleInstance), claim.notice))
        return 0;
    QObject::connect(&application, &QApplication::aboutToQuit,
                     [&pellora] { pellora.terminate(); });
    // Logout, the service manager and Ctrl+C end the program through the same end of the event
    // loop as its own Quit. exit() rather than quit(): quit() is refused while a window declines
    // to close, as the first-run guide does until the user has chosen.
    const pellora::TerminationSignals endOfSession([](int) { QCoreApplication::exit(0); });
    return QApplication::exec();
}
