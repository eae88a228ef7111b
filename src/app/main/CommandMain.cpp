// The `pellora` command: help, version and automation are answered here, without the
// interface's libraries; every other start becomes the application, in this same process.
#include "app/command/ApplicationStart.h"
#include "app/command/ProgramCommandLine.h"
#include "app/command/TerminationSignals.h"

int main(int argc, char *argv[])
{
    // A start may be ended before the application's main() comes up (at logout, by a service
    // manager): the signal waits, pending across the exec, until the application has made it
    // a request for its one end. A command that answers and ends takes them as any command.
    pellora::holdTerminationSignals();
    if (const std::optional<int> status =
            pellora::runWithoutInterface(argc, argv, &pellora::releaseTerminationSignals))
        return *status;
    return pellora::startApplication(argv);
}
