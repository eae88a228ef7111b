#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pellora {

// The texts `pellora --help` and `pellora --version` print, the one the command prints when it
// cannot hand a start to the application, and those that refuse an argument.
namespace programCommandLineTexts {
inline constexpr std::string_view usage =
    "Usage: pellora [--help | --version | --intent ACTION [ARGUMENTS]]\n"
    "Pellora keeps a private history of the clipboard and brings it back in a picker.\n"
    "\n"
    "  (no arguments)   start Pellora; if it already runs, open its picker\n"
    "  --intent ACTION  ask the running Pellora to act (pellora --intent alone lists the "
    "actions)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";
// %1: the version.
inline constexpr std::string_view version = "Pellora %1\n";
// %1: the application's path, %2: the system's reason.
inline constexpr std::string_view cannotStartApplication = "pellora: cannot run %1: %2\n";
// %1: an argument that Pellora does not read, which ends the launch before anything opens.
inline constexpr std::string_view unknownOption =
    "pellora: unknown option %1\nRun pellora --help to see the options.\n";
inline constexpr std::string_view unexpectedArgument =
    "pellora: unexpected argument %1\nRun pellora --help to see the options.\n";
} // namespace programCommandLineTexts

// The text with %1, %2 ... replaced by the values in their order.
std::string withArguments(std::string_view text, std::initializer_list<std::string_view> values);

// What `pellora --help` and `pellora --version` print instead of starting the application;
// nothing for every other launch. argc, argv: main()'s.
std::optional<std::string> programInformationRequested(int argc, char **argv);

// What refuses an argument that Pellora does not read: an unknown option, or any other word.
std::string refusalOfArgument(std::string_view argument);

// Runs the launches that need no graphical interface (help, version, the automation client)
// to their end and gives their exit status; nothing for every other launch, which starts the
// application. argc, argv: main()'s. beforeRunning, when given, is called before such a launch
// runs (and never for a launch that starts the application).
std::optional<int> runWithoutInterface(int argc, char **argv, void (*beforeRunning)() = nullptr);

} // namespace pellora
