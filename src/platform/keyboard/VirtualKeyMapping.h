#pragma once

#include "platform/keyboard/KeyEvents.h"

#include <QtGlobal>
#include <optional>

namespace pellora {

// X keysyms are protocol constants; they travel as plain integers so that no Xlib header leaks
// out of the backends.
using KeySymValue = quint32;

// The keysym a virtual key code stands for, whatever the layout: V is XK_v, keypad 1 is
// XK_KP_1, Delete is BackSpace, right Command is Control_R. None for codes without a key here.
std::optional<KeySymValue> keysymForVirtualKeyCode(quint32 keyCode);

// The virtual key code of a keysym as a key's first level reports it (letters in either case,
// keypad keys with NumLock on or off); none for keysyms no virtual key code names.
std::optional<quint32> virtualKeyCodeForKeysym(KeySymValue keysym);

// The XKB key name ("RCTL", "LALT", "RWIN"...) of a modifier key's virtual key code: the one way
// to tell a right-side modifier from its left twin whatever the keysyms say. None for other
// keys.
std::optional<const char *> xkbKeyNameForVirtualKeyCode(quint32 keyCode);

// The XKB name of the key in the virtual key code's place on a US keyboard ("AB03" for C, "KP1"
// for keypad 1): where the key is on a layout that lacks its keysym. None for codes without a
// key here.
std::optional<const char *> xkbPlaceOfVirtualKeyCode(quint32 keyCode);

// The event flag a modifier key's virtual key code sets (either side); 0 for other keys.
EventFlags eventFlagForModifierKey(quint32 keyCode);

} // namespace pellora
