#pragma once

#include <functional>

class QWidget;

namespace pellora {

// Asks the window manager, as a pager asks, to give the window the keyboard.
using AskWindowManager = std::function<void(const QWidget &window)>;

// Brings one of Pellora's windows to the user whatever state it was left in: shown when hidden,
// restored when minimized, raised above the windows in front of it and given the keyboard. A
// window that the user minimized is still "shown" to the toolkit, so showing it alone changes
// nothing. The toolkit asks for the keyboard as an application does, which a window manager
// may refuse as focus stealing when the request follows no input of ours (a global hot key, a
// script's call); so, when `askWindowManager` is given, the window manager is also asked as a
// pager asks, which it follows, and which restores a minimized window too.
void bringWindowForward(QWidget &window, const AskWindowManager &askWindowManager = {});

} // namespace pellora
