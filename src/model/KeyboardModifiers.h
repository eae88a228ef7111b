#pragma once

#include "platform/keyboard/KeyEvents.h"

#include <QtGlobal>

namespace pellora {

// Modifiers have two encodings that must never be mixed up. Stored shortcuts and hot-key
// registration use the hot-key bits below; key events and the polled keyboard state use the
// event flags (EventFlag, shared with the keyboard layer, like the key codes in
// VirtualKeyCode). On Linux "command" is Ctrl, "control" is Super and "option" is Alt.
namespace HotKeyModifier {
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;
inline constexpr quint32 all = command | shift | option | control;
} // namespace HotKeyModifier

} // namespace pellora
