#pragma once

#include <QString>
#include <optional>

namespace pellora {

// Where Pellora's two programs are. `pellora` is the command that users, the desktop entry and
// the login item run: it links no interface, answers help, version and automation itself and
// hands every other start to `pellora-app`, the application. In a build folder the two lie side
// by side; `cmake --install` puts the command in bin/ and the application in libexec/pellora/.
struct ProgramFiles {
    static inline const QString commandName = QStringLiteral("pellora");
    static inline const QString applicationName = QStringLiteral("pellora-app");

    // The application that the command at commandPath starts: where it is installed beside
    // that command (see companion). None when it is missing or cannot run.
    static std::optional<QString> applicationOf(const QString &commandPath);
    // The command that starts the application at applicationPath, found the same way. None
    // when the application runs without one.
    static std::optional<QString> commandOf(const QString &applicationPath);
    // Where a program that applicationOf finds nowhere would be installed, for the message
    // that says it is missing.
    static QString installedApplicationOf(const QString &commandPath);

    // The executable file `name` beside the program at ownPath (a build folder), else in
    // installedFolder, relative to the program's folder (an installed copy); none when
    // neither is an executable file, or when ownPath is not an absolute path.
    static std::optional<QString> companion(const QString &ownPath, const QString &name,
                                            const QString &installedFolder);
};

} // namespace pellora
