#pragma once

#include <QStringList>

namespace pellora {

// Terminal emulators paste the clipboard with Ctrl+Shift+V; Ctrl+V there sends a control
// character to the program running inside. Whether an application is one of them, by its
// Linux names (window class, instance name, desktop-file id), without regard to case.
bool pastesWithCtrlShiftV(const QStringList &linuxNames);

// The window classes of the terminals known to paste the clipboard with Ctrl+Shift+V.
const QStringList &ctrlShiftVTerminalClasses();

} // namespace pellora
