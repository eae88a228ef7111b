#pragma once

#include <QtGlobal>

namespace pellora {

// Keys and modifiers keep the stored encoding of shortcuts and key events: virtual key codes
// (quint32) and event flag bits. Only the X11 backend turns them into keysyms and X modifiers
// (Command = Ctrl, Control = Super, Option = Alt, Shift = Shift).
using EventFlags = quint64;

// The keys that the paster posts.
namespace VirtualKey {
inline constexpr quint32 v = 9;
inline constexpr quint32 deleteBackward = 51;
inline constexpr quint32 leftArrow = 123;
} // namespace VirtualKey

namespace EventFlag {
inline constexpr EventFlags nonCoalesced = 0x100;
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
inline constexpr EventFlags modifiers = shift | control | option | command;
} // namespace EventFlag

} // namespace pellora
