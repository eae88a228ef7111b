#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellora {

// Where Pellora's two programs are. `pellora` is the command that users, the desktop entry and
// the login item run: it links no toolkit, answers help, version and automation itself and
// hands every other start to `pellora-app`, the application. In a build folder the two lie side
// by side; `cmake --install` puts the command in bin/ and the application in libexec/pellora/.
// Paths are the system's own bytes.
struct ProgramFiles {
    static constexpr std::string_view commandName = "pellora";
    static constexpr std::string_view applicationName = "pellora-app";

    // The application that the command at commandPath starts: where it is installed beside
    // that command (see companion). None when it is missing or cannot run.
    static std::optional<std::string> applicationOf(const std::string &commandPath);
    // The command that starts the application at applicationPath, found the same way. None
    // when the application runs without one.
    static std::optional<std::string> commandOf(const std::string &applicationPath);
    // Where a program that applicationOf finds nowhere would be installed, for the message
    // that says it is missing.
    static std::string installedApplicationOf(const std::string &commandPath);

    // The executable file `name` beside the program at ownPath (a build folder), else in
    // installedFolder, relative to the program's folder (an installed copy); none when
    // neither is an executable file, or when ownPath is not an absolute path.
    static std::optional<std::string> companion(const std::string &ownPath, std::string_view name,
                                                std::string_view installedFolder);
};

} // namespace pellora
