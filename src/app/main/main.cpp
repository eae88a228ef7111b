#include "app/LaunchClaim.h"
#include "app/LaunchNotice.h"
#include "app/PelloraApp.h"
#include "app/PelloraStatusIconRenderer.h"
#include "app/TerminationSignals.h"
#include "app/ToolkitOptions.h"
#include "app/command/ProgramCommandLine.h"
#include "app/command/ProgramFiles.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QProcessEnvironment>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/prctl.h>
#include <thread>
#include <utility>

namespace {

void reportUnsavedChanges(const QString &problem)
{
    std::fprintf(stderr, "%s\n",
                 pellora::LaunchNoticeText::changesNotSaved.arg(problem).toLocal8Bit().constData());
}

// The X server going away (logout) ends the program through exit(), from inside Qt's or Xlib's
// handling of the lost connection: the stack is never unwound, so the last changes would not be
// saved, and the destructors of static objects would run while threads still use them. The
// history is saved there, as at any quit, and the program ends at once, with the status a quit
// gives. Several connections may break at once and each call exit() from its own thread: the
// first to reach the handlers saves, and the others wait at the gate behind it until the
// program has ended, rather than ending it half way through the save.
enum class EndingThroughExit { notArmed, armed, saving };
// The toolkit's and the program's own; more than there are, to be safe.
constexpr int xConnectionsThatMayEndTheProgram = 8;
std::atomic<EndingThroughExit> endingThroughExit{EndingThroughExit::notArmed};
pellora::PelloraApp *appEndingThroughExit = nullptr;

extern "C" void finishSavingAtExit()
{
    EndingThroughExit armed = EndingThroughExit::armed;
    if (!endingThroughExit.compare_exchange_strong(armed, EndingThroughExit::saving))
        return;
    const std::optional<QString> unsaved = appEndingThroughExit->finishSaving();
    if (unsaved)
        reportUnsavedChanges(*unsaved);
    std::fflush(nullptr);
    std::_Exit(unsaved ? 1 : 0);
}

// Runs once finishSavingAtExit has been taken off the list of handlers, in whichever thread
// reaches it: while that handler is armed or saving, the program ends there. Registered once
// for each X connection of the program, each of which may call exit() from its own thread.
extern "C" void waitForTheSaveAtExit()
{
    while (endingThroughExit.load() != EndingThroughExit::notArmed)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class EndThroughExit {
public:
    explicit EndThroughExit(pellora::PelloraApp &app)
    {
        // Registered once the event loop runs: handlers run in the reverse order of their
        // registration, so these run before the destructors of the static objects made
        // while the program started, the save first.
        QTimer::singleShot(0, [&app] {
            static const bool registered = [] {
                for (int gate = 0; gate < xConnectionsThatMayEndTheProgram; ++gate) {
                    if (std::atexit(waitForTheSaveAtExit) != 0)
                        return false;
                }
                return std::atexit(finishSavingAtExit) == 0;
            }();
            if (!registered)
                return;
            appEndingThroughExit = &app;
            endingThroughExit = EndingThroughExit::armed;
        });
    }
    ~EndThroughExit()
    {
        EndingThroughExit armed = EndingThroughExit::armed;
        endingThroughExit.compare_exchange_strong(armed, EndingThroughExit::notArmed);
    }
    EndThroughExit(const EndThroughExit &) = delete;
    EndThroughExit &operator=(const EndThroughExit &) = delete;
};

// Writes the refusal of the first argument that this program does not read and gives the exit
// status of the launch; nothing when it reads them all.
std::optional<int> refuseUnreadArgument(const QStringList &arguments)
{
    const std::optional<QString> unread = pellora::RunModes::unreadArgument(arguments);
    if (!unread)
        return std::nullopt;
    std::fputs(pellora::refusalOfArgument(*unread).toLocal8Bit().constData(), stderr);
    return 2;
}

} // namespace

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
    // An argument that neither this program nor the toolkit reads ends the launch before
    // anything opens or is claimed, and before the toolkit starts: without a display it would
    // end the program itself.
    if (const std::optional<int> status = refuseUnreadArgument(
            pellora::withoutToolkitOptions(pellora::launchArguments(argc, argv))))
        return *status;
    QApplication application(argc, argv);
    // The toolkit has taken out the options it read: anything else left is refused the same.
    if (const std::optional<int> status = refuseUnreadArgument(QApplication::arguments()))
        return *status;
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("qen.pellora"));
    QApplication::setDesktopFileName(QStringLiteral("qen.pellora"));
    QApplication::setWindowIcon(pellora::PelloraStatusIconRenderer::applicationIcon());
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Logout, the service manager and Ctrl+C end the program through the same end of the event
    // loop as its own Quit. exit() rather than quit(): quit() is refused while a window declines
    // to close, as the first-run guide does until the user has chosen. Handled from before the
    // bus name is claimed until main returns, so that a second signal at logout never cuts the
    // last save short.
    // Once main is done with it, the program is ending: a signal then is ignored.
    const pellora::TerminationSignals endOfSession(
        [](int) { QCoreApplication::exit(0); }, pellora::TerminationSignals::Afterwards::ignored);

    const pellora::RunModes modes = pellora::RunModes::decide(
        QApplication::arguments(), QProcessEnvironment::systemEnvironment(),
        QApplication::applicationPid(), QDir::tempPath());
    // Before anything opens the history, grabs a key or shows an icon: a second copy ends here.
    pellora::LaunchClaim claim =
        pellora::claimLaunch(modes, pellora::PelloraApp::historyFolder(modes));
    if (claim.exitCode)
        return *claim.exitCode;
    pellora::PelloraApp pellora(modes);
    const EndThroughExit endThroughExit(pellora);
    if (!pellora.finishLaunching(std::move(claim.singleInstance), claim.notice))
        return 0;
    QObject::connect(&application, &QApplication::aboutToQuit, [&pellora] { pellora.terminate(); });
    const int status = QApplication::exec();
    if (!pellora.unsavedChanges())
        return status;
    reportUnsavedChanges(*pellora.unsavedChanges());
    return status == 0 ? 1 : status;
}
