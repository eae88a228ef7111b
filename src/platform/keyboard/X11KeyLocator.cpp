#include "platform/keyboard/X11KeyLocator.h"

#include "platform/keyboard/VirtualKeyMapping.h"

#include <cstring>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace pellora {

X11KeyLocator X11KeyLocator::read(Display *display)
{
    X11KeyLocator locator;
    XkbDescPtr description = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!description)
        return locator;
    if (XkbGetNames(display, XkbKeyNamesMask, description) == Success && description->names &&
        description->names->keys) {
        for (int keycode = description->min_key_code; keycode <= description->max_key_code;
             ++keycode) {
            const char *name = description->names->keys[keycode].name;
            locator.m_keycodesByName[std::string(name, strnlen(name, XkbKeyNameLength))] =
                static_cast<unsigned char>(keycode);
        }
    }
    XkbFreeKeyboard(description, 0, True);
    return locator;
}

std::optional<unsigned char> X11KeyLocator::keycodeOf(Display *display, quint32 keyCode) const
{
    if (const std::optional<const char *> name = xkbKeyNameForVirtualKeyCode(keyCode)) {
        const auto found = m_keycodesByName.find(*name);
        if (found == m_keycodesByName.end())
            return std::nullopt;
        return found->second;
    }
    const std::optional<KeySymValue> keysym = keysymForVirtualKeyCode(keyCode);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display, *keysym) : 0;
    if (keycode == 0)
        return std::nullopt;
    return keycode;
}

} // namespace pellora
