#pragma once

#include "platform/workspace/RunningApplication.h"
#include "services/PasteChord.h"

#include <QStringList>
#include <optional>

namespace pellora {

// Terminal emulators paste the clipboard with Ctrl+Shift+V; Ctrl+V there sends a control
// character to the program running inside. Whether an application is one of them, by its
// Linux names (window class, instance name, desktop-file id), without regard to case.
bool pastesWithCtrlShiftV(const QStringList &linuxNames);

// The window classes of the terminals known to paste the clipboard with Ctrl+Shift+V.
const QStringList &ctrlShiftVTerminalClasses();
// The window classes of the terminals that paste only the primary selection by keyboard, with
// Shift+Insert (xterm, urxvt).
const QStringList &shiftInsertTerminalClasses();

// The chord that pastes into an application, by its Linux names: Ctrl+Shift+V or Shift+Insert
// for the terminals above; none for every other terminal (a terminal not known cannot be
// trusted with a stray Ctrl+V); Ctrl+V for everything else.
PasteChord pasteChordFor(const QStringList &linuxNames);
// The same for an application; Ctrl+V without one.
PasteChord pasteChordFor(const std::optional<RunningApplication> &application);

} // namespace pellora
