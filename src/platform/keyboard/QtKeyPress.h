#pragma once

#include "platform/keyboard/KeyEvents.h"
#include "platform/keyboard/VirtualKeyMapping.h"

#include <Qt>
#include <optional>

namespace pellora {

// A key press of one of our own windows, as Qt reports it, in the stored encoding: the virtual
// key code and the X keysym that named it. The desktop's own symbol is asked first (it knows
// the layout), then Qt's key; a key on the keypad is told apart from its twin in the main
// block. None for a key that no virtual key code names.
struct VirtualKeyPress {
    quint32 keyCode = 0;
    KeySymValue keysym = 0;
};
std::optional<VirtualKeyPress> virtualKeyPress(int qtKey, Qt::KeyboardModifiers modifiers,
                                               quint32 nativeKeySym);

// Qt's modifiers as event flags: Ctrl is Command, Alt is Option, Super is Control.
EventFlags eventFlagsForQtModifiers(Qt::KeyboardModifiers modifiers);

// Whether the key is a modifier (or a lock) by itself.
bool isModifierOnlyKey(int qtKey);

} // namespace pellora
