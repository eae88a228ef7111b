#include "platform/permissions/X11PermissionProvider.h"

#include "platform/xconnection/X11ConnectionLoss.h"

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pellora {

X11PermissionProvider::X11PermissionProvider(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

bool X11PermissionProvider::hasXTestSession()
{
    if (m_found)
        return true;
    Display *display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display)
        return false;
    X11ConnectionLoss::watch(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_found = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
    XCloseDisplay(display);
    return m_found;
}

} // namespace pellora
