#include "settings/ShortcutRecorder.h"

#include "platform/keyboard/KeyEvents.h"
#include "platform/keyboard/QtKeyPress.h"
#include "viewmodel/ViewModel.h"

namespace pellora {

std::optional<ShortcutKeyEvent> shortcutKeyEvent(const RecordedKeyPress &press)
{
    const std::optional<VirtualKeyPress> key =
        virtualKeyPress(press.key, press.modifiers & ~Qt::KeypadModifier, press.nativeKeySym);
    if (!key)
        return std::nullopt;
    QString characters;
    if (key->keysym >= 0x21 && key->keysym <= 0xff)
        characters = QString(QChar(char16_t(key->keysym))).toLower();
    return ShortcutKeyEvent{key->keyCode, characters, eventFlagsForQtModifiers(press.modifiers)};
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
        m_viewModel.reportGlobalShortcutFailure(ShortcutValidationText::missingModifier.toString());
        return Outcome::keptRecording;
    }
    // The old shortcut is taken back before the new one is asked for, so that the swap starts
    // from the shortcut in force, as it does for any request.
    stop();
    m_viewModel.requestGlobalShortcut(*shortcut);
    return Outcome::requested;
}

} // namespace pellora
