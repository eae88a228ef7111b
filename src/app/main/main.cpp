#include "app/LaunchClaim.h"
#include "app/LaunchNotice.h"
#include "app/PelloraApp.h"
#include "app/ProgramEnding.h"
#include "app/ToolkitOptions.h"
#include "app/command/ProgramCommandLine.h"
#include "app/command/ProgramFiles.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/prctl.h>
#include <utility>

namespace {

// The exit status of the end: 1 when changes could not be saved, which is said.
int reportSave(const std::optional<QString> &unsaved)
{
    if (!unsaved)
        return 0;
    std::fprintf(
        stderr, "%s\n",
        pellora::LaunchNoticeText::changesNotSaved.arg(*unsaved).toLocal8Bit().constData());
    return 1;
}

// Writes the refusal of the first argument that this program does not read and gives the exit
// status of the launch; nothing when it reads them all.
std::optional<int> refuseUnreadArgument(const QStringList &arguments)
{
    const std::optional<QString> unread = pellora::RunModes::unreadArgument(arguments);
    if (!unread)
        return std::nullopt;
    std::fputs(pellora::refusalOfArgument(unread->toStdString()).c_str(), stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Logout, the service manager and Ctrl+C end the program through its one end, whenever
    // they come: from here on a termination signal only asks for it.
    pellora::ProgramEnding::catchTerminationSignals();
    // Started on its own rather than through the `pellora` command, it answers the same; a
    // signal ends such a command at once.
    if (const std::optional<int> status =
            pellora::runWithoutInterface(argc, argv, &pellora::ProgramEnding::giveSignalsBack))
        return *status;
    // The command execs this program in its own process: the process keeps the command's
    // name (ps, top, killall pellora), not that of the file behind it.
    ::prctl(PR_SET_NAME, std::string(pellora::ProgramFiles::commandName).c_str());
    // Every save encodes the whole manifest into a buffer of a megabyte or more. Such buffers
    // go straight to their own mappings and back to the system when freed; left to the heap
    // (where glibc puts them once large blocks have been freed) they leave it fragmented and
    // the idle program grows with each capture.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // An argument that neither this program nor the toolkit reads ends the launch before
    // anything opens or is claimed, and before the toolkit starts: without a display it would
    // end the program itself.
    const QStringList arguments =
        pellora::withoutToolkitOptions(pellora::launchArguments(argc, argv));
    if (const std::optional<int> status = refuseUnreadArgument(arguments))
        return *status;
    const pellora::RunModes modes =
        pellora::RunModes::decide(arguments, QProcessEnvironment::systemEnvironment(),
                                  QApplication::applicationPid(), QDir::tempPath());
    // Before anything opens the history, grabs a key or shows an icon: a second copy ends here.
    // Before the toolkit starts, too, which takes a good part of the start: a script that finds
    // the name meanwhile waits for its answer instead of being told that Pellora does not run.
    // The actions answer once the program is ready for them (see finishLaunching).
    pellora::LaunchClaim claim =
        pellora::claimLaunch(modes, pellora::PelloraApp::historyFolder(modes));
    if (claim.exitCode)
        return *claim.exitCode;
    QApplication application(argc, argv);
    // The toolkit has taken out the options it read: anything else left is refused the same.
    if (const std::optional<int> status = refuseUnreadArgument(QApplication::arguments()))
        return *status;
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("qen.pellora"));
    QApplication::setDesktopFileName(QStringLiteral("qen.pellora"));
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // From here on a request for the end leaves the event loop; one made before anything opens
    // ends the start here.
    const pellora::ProgramEndRequests endRequests;
    if (pellora::ProgramEnding::isRequested())
        return 0;
    pellora::PelloraApp pellora(modes);
    pellora::ProgramEnding::setSave([&pellora] { return reportSave(pellora.finishSaving()); });
    if (!pellora.finishLaunching(std::move(claim.singleInstance), std::move(claim.automation),
                                 claim.notice)) {
        pellora::ProgramEnding::setSave({});
        return 0;
    }
    if (!pellora::ProgramEnding::isRequested())
        QApplication::exec();
    pellora::ProgramEnding::end([&pellora] { pellora.prepareToEnd(); });
}
