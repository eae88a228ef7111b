#include "app/command/ProgramFiles.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// PELLORA_APPLICATION_FOLDER_FROM_COMMAND and PELLORA_COMMAND_FOLDER_FROM_APPLICATION: the
// install folders relative to each other, from the build (src/app/command/CMakeLists.txt).

namespace pellora {

namespace {

using Path = std::filesystem::path;

Path installedFolderOf(const std::string &ownPath, std::string_view relativeFolder)
{
    return (Path(ownPath).parent_path() / relativeFolder).lexically_normal();
}

bool isExecutableFile(const Path &path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::string> ProgramFiles::applicationOf(const std::string &commandPath)
{
    return companion(commandPath, applicationName, PELLORA_APPLICATION_FOLDER_FROM_COMMAND);
}

std::optional<std::string> ProgramFiles::commandOf(const std::string &applicationPath)
{
    return companion(applicationPath, commandName, PELLORA_COMMAND_FOLDER_FROM_APPLICATION);
}

std::string ProgramFiles::installedApplicationOf(const std::string &commandPath)
{
    return (installedFolderOf(commandPath, PELLORA_APPLICATION_FOLDER_FROM_COMMAND) /
            applicationName)
        .string();
}

std::optional<std::string> ProgramFiles::companion(const std::string &ownPath,
                                                   std::string_view name,
                                                   std::string_view installedFolder)
{
    // Never a search from the current folder: a program found there could be anyone's.
    if (!Path(ownPath).is_absolute())
        return std::nullopt;
    const Path ownFolder = Path(ownPath).parent_path().lexically_normal();
    for (const Path &folder : {ownFolder, installedFolderOf(ownPath, installedFolder)}) {
        const Path candidate = folder / name;
        if (isExecutableFile(candidate))
            return candidate.string();
    }
    return std::nullopt;
}

} // namespace pellora
