#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// The texts `pellora --help` and `pellora --version` print.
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
} // namespace programCommandLineTexts

// What `pellora --help` and `pellora --version` print instead of starting the application;
// nothing for every other launch. arguments: the program's, its name first.
std::optional<QString> programInformationRequested(const QStringList &arguments);

} // namespace pellora
