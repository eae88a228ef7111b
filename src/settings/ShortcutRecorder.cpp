#include "settings/ShortcutRecorder.h"

#include "platform/keyboard/KeyEvents.h"
#include "platform/keyboard/VirtualKeyMapping.h"
#include "viewmodel/ViewModel.h"

namespace pellora {

namespace {

// X keysyms of the keys whose Qt key code differs from their keysym.
std::optional<quint32> keysymOfSpecialKey(int key)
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
        return 0xffbe + quint32(key - Qt::Key_F1);
    // Latin-1 keys: Qt's code is the keysym.
    if (key >= 0x20 && key <= 0xff)
        return quint32(key);
    return std::nullopt;
}

EventFlags eventFlags(Qt::KeyboardModifiers modifiers)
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

} // namespace

bool isModifierOnlyKey(int key)
{
    switch (key) {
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

std::optional<ShortcutKeyEvent> shortcutKeyEvent(const RecordedKeyPress &press)
{
    // The desktop's own symbol first (it knows the layout), then Qt's key.
    std::optional<quint32> keyCode;
    quint32 keysym = 0;
    for (std::optional<quint32> candidate :
         {press.nativeKeySym ? std::optional<quint32>(press.nativeKeySym) : std::nullopt,
          keysymOfSpecialKey(press.key)}) {
        if (!candidate)
            continue;
        keyCode = virtualKeyCodeForKeysym(*candidate);
        if (keyCode) {
            keysym = *candidate;
            break;
        }
    }
    if (!keyCode)
        return std::nullopt;
    QString characters;
    if (keysym >= 0x21 && keysym <= 0xff)
        characters = QString(QChar(char16_t(keysym))).toLower();
    return ShortcutKeyEvent{*keyCode, characters, eventFlags(press.modifiers)};
}

ShortcutRecorder::ShortcutRecorder(ViewModel &viewModel, std::function<void(bool)> handOff)
    : m_viewModel(viewModel)
    , m_handOff(std::move(handOff))
{
}

ShortcutRecorder::~ShortcutRecorder()
{
    stop();
}

void ShortcutRecorder::start()
{
    stop();
    m_isRecording = true;
    if (m_handOff)
        m_handOff(true);
}

void ShortcutRecorder::stop()
{
    if (!m_isRecording)
        return;
    m_isRecording = false;
    if (m_handOff)
        m_handOff(false);
}

ShortcutRecorder::Outcome ShortcutRecorder::handleKeyPress(const RecordedKeyPress &press)
{
    if (!m_isRecording)
        return Outcome::notRecording;
    if (isModifierOnlyKey(press.key))
        return Outcome::ignored;
    if (press.key == Qt::Key_Escape) {
        stop();
        return Outcome::stopped;
    }
    std::optional<GlobalShortcut> shortcut;
    if (const std::optional<ShortcutKeyEvent> event = shortcutKeyEvent(press))
        shortcut = shortcutFromEvent(*event);
    if (!shortcut) {
        m_viewModel.reportGlobalShortcutFailure(
            ShortcutValidationText::missingModifier.toString());
        return Outcome::keptRecording;
    }
    // The old shortcut is taken back before the new one is asked for, so that the swap starts
    // from the shortcut in force, as it does for any request.
    stop();
    m_viewModel.requestGlobalShortcut(*shortcut);
    return Outcome::requested;
}

} // namespace pellora
