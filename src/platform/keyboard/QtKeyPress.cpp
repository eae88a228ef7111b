#include "platform/keyboard/QtKeyPress.h"

namespace pellora {

namespace {

// X keysyms of the keys whose Qt key code differs from their keysym.
std::optional<KeySymValue> keysymOfSpecialKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0xff09;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_End:
        return 0xff57;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return 0xffbe + KeySymValue(key - Qt::Key_F1);
    // Latin-1 keys: Qt's code is the keysym.
    if (key >= 0x20 && key <= 0xff)
        return KeySymValue(key);
    return std::nullopt;
}

// The keypad's digits and Enter, whose keysyms differ from the main block's.
std::optional<KeySymValue> keysymOfKeypadKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0xffb0 + KeySymValue(key - Qt::Key_0); // XK_KP_0...
    if (key == Qt::Key_Enter)
        return 0xff8d;
    return std::nullopt;
}

} // namespace

std::optional<VirtualKeyPress> virtualKeyPress(int qtKey, Qt::KeyboardModifiers modifiers,
                                               quint32 nativeKeySym)
{
    const std::optional<KeySymValue> fromQt =
        (modifiers & Qt::KeypadModifier) ? keysymOfKeypadKey(qtKey) : std::nullopt;
    for (const std::optional<KeySymValue> candidate :
         {nativeKeySym ? std::optional<KeySymValue>(nativeKeySym) : std::nullopt, fromQt,
          keysymOfSpecialKey(qtKey)}) {
        if (!candidate)
            continue;
        if (const std::optional<quint32> keyCode = virtualKeyCodeForKeysym(*candidate))
            return VirtualKeyPress{*keyCode, *candidate};
    }
    return std::nullopt;
}

EventFlags eventFlagsForQtModifiers(Qt::KeyboardModifiers modifiers)
{
    EventFlags flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= EventFlag::command;
    if (modifiers & Qt::AltModifier)
        flags |= EventFlag::option;
    if (modifiers & Qt::ShiftModifier)
        flags |= EventFlag::shift;
    if (modifiers & Qt::MetaModifier)
        flags |= EventFlag::control;
    return flags;
}

bool isModifierOnlyKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace pellora
