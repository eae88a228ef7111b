#include "app/GraphicalSession.h"
#include "app/LaunchClaim.h"
#include "app/LaunchNotice.h"
#include "app/LaunchSequence.h"
#include "app/PelloraApp.h"
#include "app/ProgramEnding.h"
#include "app/ToolkitOptions.h"
#include "app/command/ProgramCommandLine.h"
#include "app/command/ProgramFiles.h"
#include "automation/client/ServiceStart.h"
#include "platform/accessibility/ToolkitAccessibilityBridge.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/prctl.h>
#include <utility>

namespace {

// How long the start waits at most for the accessibility bus to answer before the toolkit's
// bridge is made without it; a bus that answers at all does so within milliseconds.
constexpr int accessibilityBusLookMilliseconds = 1000;

// Ends the start with status 2, the refusal of the first argument that this program does not
// read written; returns when it reads them all.
void refuseUnreadArgument(const QStringList &arguments)
{
    const std::optional<QString> unread = pellora::RunModes::unreadArgument(arguments);
    if (!unread)
        return;
    std::fputs(pellora::refusalOfArgument(unread->toStdString()).c_str(), stderr);
    pellora::ProgramEnding::endStart(2);
}

} // namespace

int main(int argc, char *argv[])
{
    // Logout, the service manager and Ctrl+C end the program through its one end, whenever
    // they come (also before this line: the `pellora` command held them for the start): from
    // here on a termination signal only asks for it, and every end goes through ProgramEnding.
    pellora::ProgramEnding::catchTerminationSignals();
    // Started on its own rather than through the `pellora` command, it answers the same; a
    // signal ends such a command at once.
    if (const std::optional<int> status =
            pellora::runWithoutInterface(argc, argv, &pellora::ProgramEnding::giveSignalsBack))
        pellora::ProgramEnding::endStart(*status);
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
    refuseUnreadArgument(arguments);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a display (started by the session bus for a script's call, from an environment
    // no desktop session filled in) it ends at once with a word on why, before it takes its
    // name: the bus then tells the caller that the start failed, and nobody waits for a
    // program that cannot come up.
    if (!pellora::hasGraphicalSession(pellora::launchArguments(argc, argv), environment)) {
        const QByteArray notice =
            (pellora::LaunchNoticeText::needsGraphicalSession + u'\n').toLocal8Bit();
        std::fputs(notice.constData(), stderr);
        pellora::ProgramEnding::endStart(pellora::serviceStart::noGraphicalSessionStatus);
    }
    const pellora::RunModes modes = pellora::RunModes::decide(
        arguments, environment, QApplication::applicationPid(), QDir::tempPath());
    // Before anything opens the history, grabs a key or shows an icon: a second copy ends here.
    // Before the toolkit starts, too, which takes a good part of the start: a script that finds
    // the name meanwhile waits for its answer instead of being told that Pellora does not run.
    // The actions answer once the program is ready for them (see LaunchSequence).
    pellora::LaunchClaim claim =
        pellora::claimLaunch(modes, pellora::PelloraApp::historyFolder(modes));
    if (claim.exitCode)
        pellora::ProgramEnding::endStart(*claim.exitCode);
    pellora::LaunchSequence launch(std::move(claim));
    QApplication application(argc, argv);
    // The toolkit has taken out the options it read: anything else left is refused the same.
    refuseUnreadArgument(QApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("qen.pellora"));
    QApplication::setDesktopFileName(QStringLiteral("qen.pellora"));
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before anything asks whether accessibility is active: the bridge joins the accessibility
    // bus only if the bus answers, and through a relay that serves it for the whole run.
    const pellora::ToolkitAccessibilityBridge accessibilityBridge =
        pellora::makeToolkitAccessibilityBridge(accessibilityBusLookMilliseconds);

    // From here on a request for the end leaves the event loop; one made before anything opens
    // ends the start here.
    const pellora::ProgramEndRequests endRequests;
    if (pellora::ProgramEnding::isRequested())
        pellora::ProgramEnding::endStart(0);
    pellora::PelloraApp pellora(modes);
    pellora::ProgramEnding::setTidying([&pellora] { pellora.finishSaving(); });
    // A copy that must not run (the delegate found another) ends without tidying a history
    // that is another's to tidy.
    if (!pellora.finishLaunching(launch)) {
        pellora::ProgramEnding::setTidying({});
        pellora::ProgramEnding::endStart(0);
    }
    if (!pellora::ProgramEnding::isRequested())
        QApplication::exec();
    pellora::ProgramEnding::end([&pellora] { pellora.prepareToEnd(); });
}
