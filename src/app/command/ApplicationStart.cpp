#include "app/command/ApplicationStart.h"

#include "app/command/ProgramCommandLine.h"
#include "app/command/ProgramFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pellora {

namespace {

// This program's own file, links resolved: the application is found beside the real command,
// wherever a link to it was run from. Empty when the system does not tell.
std::string ownPath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    return length > 0 && std::size_t(length) < sizeof path ? std::string(path, std::size_t(length))
                                                           : std::string();
}

} // namespace

int startApplication(char **argv)
{
    const std::string command = ownPath();
    const std::optional<std::string> application = ProgramFiles::applicationOf(command);
    if (application)
        ::execv(application->c_str(), argv);
    const int reason = application ? errno : ENOENT;
    // Where it was looked for, when it is nowhere.
    const std::string shown =
        application.value_or(command.empty() ? std::string(ProgramFiles::applicationName)
                                             : ProgramFiles::installedApplicationOf(command));
    std::fputs(withArguments(programCommandLineTexts::cannotStartApplication,
                             {shown, std::strerror(reason)})
                   .c_str(),
               stderr);
    return reason == ENOENT ? 127 : 126;
}

} // namespace pellora
