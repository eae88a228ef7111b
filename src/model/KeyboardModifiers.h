#pragma once

#include "platform/keyboard/KeyEvents.h"

#include <QtGlobal>

namespace pellora {

// Modifiers have two encodings that must never be mixed up. Stored shortcuts and hot-key
// registration use the hot-key bits below; key events and the polled keyboard state use the
// event flags (EventFlag, shared with the keyboard layer). On Linux "command" is Ctrl,
// "control" is Super and "option" is Alt.
namespace HotKeyModifier {
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;
inline constexpr quint32 all = command | shift | option | control;
} // namespace HotKeyModifier

// Virtual key codes that the stored shortcuts use, whatever the keyboard layout.
namespace VirtualKeyCode {
inline constexpr quint32 returnKey = 36;
inline constexpr quint32 tab = 48;
inline constexpr quint32 space = 49;
inline constexpr quint32 deleteKey = 51;
inline constexpr quint32 rightCommand = 54;
inline constexpr quint32 rightOption = 61;
inline constexpr quint32 rightControl = 62;
inline constexpr quint32 leftArrow = 123;
inline constexpr quint32 rightArrow = 124;
inline constexpr quint32 downArrow = 125;
inline constexpr quint32 upArrow = 126;
} // namespace VirtualKeyCode

} // namespace pellora
