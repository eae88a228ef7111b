#include "platform/keyboard/X11KeyMap.h"

#include <X11/Xlib.h>

namespace pellora {

X11KeyMap::X11KeyMap(Display *display)
{
    XQueryKeymap(display, m_keys.data());
}

} // namespace pellora
