#include "support/KeyboardState.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <iterator>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>

namespace pellora::test {

bool noKeyIsDown(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    Display *connection = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!connection)
        return false;
    char keys[32] = {};
    XQueryKeymap(connection, keys);
    XCloseDisplay(connection);
    return std::all_of(std::begin(keys), std::end(keys), [](char bits) { return bits == 0; });
}

void releaseKeysOfAnInterruptedPaste()
{
    QProcess::execute("xdotool",
                      {"keyup", "ctrl", "shift", "alt", "super", "v", "Insert", "BackSpace",
                       "Left"});
}

} // namespace pellora::test
