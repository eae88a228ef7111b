// The `pellora` command: help, version and automation are answered here, without the
// interface's libraries; every other start becomes the application, in this same process.
#include "app/command/ApplicationStart.h"
#include "app/command/ProgramCommandLine.h"

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = pellora::runWithoutInterface(argc, argv))
        return *status;
    return pellora::startApplication(argv);
}
