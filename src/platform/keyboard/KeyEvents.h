#pragma once

#include <QtGlobal>

namespace pellora {

// Keys and modifiers keep the stored encoding of shortcuts and key events: virtual key codes
// (quint32) and event flag bits. Only the X11 backend turns them into keysyms and X modifiers
// (Command = Ctrl, Control = Super, Option = Alt, Shift = Shift).
using EventFlags = quint64;

// Virtual key codes, whatever the keyboard layout: the keys that stored shortcuts name and
// the keys that the paster posts.
namespace VirtualKeyCode {
inline constexpr quint32 v = 9;
inline constexpr quint32 returnKey = 36;
inline constexpr quint32 tab = 48;
inline constexpr quint32 space = 49;
inline constexpr quint32 deleteKey = 51; // delete backward
inline constexpr quint32 rightCommand = 54;
inline constexpr quint32 rightOption = 61;
inline constexpr quint32 rightControl = 62;
inline constexpr quint32 insert = 114; // where PC keyboards have Insert
inline constexpr quint32 leftArrow = 123;
inline constexpr quint32 rightArrow = 124;
inline constexpr quint32 downArrow = 125;
inline constexpr quint32 upArrow = 126;
} // namespace VirtualKeyCode

namespace EventFlag {
inline constexpr EventFlags nonCoalesced = 0x100;
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
inline constexpr EventFlags modifiers = shift | control | option | command;
} // namespace EventFlag

// The modifier bits of stored shortcuts and hot-key registrations.
namespace HotKeyModifier {
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;
inline constexpr quint32 all = command | shift | option | control;
} // namespace HotKeyModifier

// The same modifiers in the other encoding.
constexpr quint32 hotKeyModifiersForEventFlags(EventFlags flags)
{
    return ((flags & EventFlag::command) ? HotKeyModifier::command : 0) |
           ((flags & EventFlag::shift) ? HotKeyModifier::shift : 0) |
           ((flags & EventFlag::option) ? HotKeyModifier::option : 0) |
           ((flags & EventFlag::control) ? HotKeyModifier::control : 0);
}

constexpr EventFlags eventFlagsForHotKeyModifiers(quint32 modifiers)
{
    return ((modifiers & HotKeyModifier::command) ? EventFlag::command : 0) |
           ((modifiers & HotKeyModifier::shift) ? EventFlag::shift : 0) |
           ((modifiers & HotKeyModifier::option) ? EventFlag::option : 0) |
           ((modifiers & HotKeyModifier::control) ? EventFlag::control : 0);
}

} // namespace pellora
