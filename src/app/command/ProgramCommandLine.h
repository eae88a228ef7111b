#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// The texts `pellora --help` and `pellora --version` print, the one the command prints when it
// cannot hand a start to the application, and those that refuse an argument.
namespace programCommandLineTexts {
inline const QString usage = QStringLiteral(
    "Usage: pellora [--help | --version | --intent ACTION [ARGUMENTS]]\n"
    "Pellora keeps a private history of the clipboard and brings it back in a picker.\n"
    "\n"
    "  (no arguments)   start Pellora; if it already runs, open its picker\n"
    "  --intent ACTION  ask the running Pellora to act (pellora --intent alone lists the "
    "actions)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n");
// %1: the version.
inline const QString version = QStringLiteral("Pellora %1\n");
// %1: the application's path, %2: the system's reason.
inline const QString cannotStartApplication = QStringLiteral("pellora: cannot run %1: %2\n");
// %1: an argument that Pellora does not read, which ends the launch before anything opens.
inline const QString unknownOption =
    QStringLiteral("pellora: unknown option %1\nRun pellora --help to see the options.\n");
inline const QString unexpectedArgument =
    QStringLiteral("pellora: unexpected argument %1\nRun pellora --help to see the options.\n");
} // namespace programCommandLineTexts

// main()'s arguments as text, the program's name first, as the toolkit reads them.
QStringList launchArguments(int argc, char **argv);

// What `pellora --help` and `pellora --version` print instead of starting the application;
// nothing for every other launch. arguments: the program's, its name first.
std::optional<QString> programInformationRequested(const QStringList &arguments);

// What refuses an argument that Pellora does not read: an unknown option, or any other word.
QString refusalOfArgument(const QString &argument);

// Runs the launches that need no graphical interface (help, version, the automation client)
// to their end and gives their exit status; nothing for every other launch, which starts the
// application. argc, argv: main()'s. beforeRunning, when given, is called before such a launch
// runs (and never for a launch that starts the application).
std::optional<int> runWithoutInterface(int argc, char **argv, void (*beforeRunning)() = nullptr);

} // namespace pellora
