#pragma once

#include "platform/keyboard/KeyEvents.h"

#include <QtGlobal>

namespace pellora {

// Modifiers have two encodings that must never be mixed up. Stored shortcuts and hot-key
// registration use the hot-key bits (HotKeyModifier); key events and the polled keyboard
// state use the event flags (EventFlag). Both live in the keyboard layer, like the key codes
// in VirtualKeyCode. On Linux "command" is Ctrl, "control" is Super and "option" is Alt.

} // namespace pellora
