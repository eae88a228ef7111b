#include "picker/WindowForward.h"

#include <QWidget>

namespace pellora {

void bringWindowForward(QWidget &window, const AskWindowManager &askWindowManager)
{
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    // After the toolkit's own requests on the same server: the window manager reads this one
    // once the window is mapped again.
    if (askWindowManager)
        askWindowManager(window);
}

} // namespace pellora
