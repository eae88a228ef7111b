#include "app/ShellHotKeys.h"

#include "app/HotKeyMessages.h"

namespace pellora {

ShellHotKeys::ShellHotKeys(HotKeyCenter &center, IdHandler handler)
    : m_center(center)
    , m_handler(std::move(handler))
{
    m_center.setPressHandler([this](const HotKeyCenter::Press &press) {
        if (press.isRepeat)
            return;
        if (m_handler)
            m_handler(press.id);
        else
            m_keptPresses.push_back(press.id);
    });
}

void ShellHotKeys::setHandler(IdHandler handler)
{
    m_handler = std::move(handler);
    if (!m_handler)
        return;
    for (const HotKeyId id : std::exchange(m_keptPresses, {}))
        m_handler(id);
}

std::optional<QString> ShellHotKeys::registerOpenPicker(const GlobalShortcut &shortcut)
{
    const HotKeyCenter::Registration registration =
        m_center.registerHotKey(openPickerId, shortcut.keyCode, shortcut.modifiers);
    if (!registration.ref)
        return hotKeyRegistrationMessage(shortcut.modifiers, shortcut.keyLabel,
                                         registration.status);
    m_openPicker = registration.ref;
    return std::nullopt;
}

std::optional<QString> ShellHotKeys::registerPasteNext()
{
    const HotKeyCenter::Registration registration =
        m_center.registerHotKey(pasteNextId, pasteNextKeyCode, pasteNextModifiers);
    if (!registration.ref)
        return pasteNextRegistrationMessage(registration.status);
    m_pasteNext = registration.ref;
    return std::nullopt;
}

void ShellHotKeys::suspendOpenPicker()
{
    if (!m_openPicker)
        return;
    m_center.unregisterHotKey(*m_openPicker);
    m_openPicker.reset();
    m_openPickerSuspended = true;
}

std::optional<QString> ShellHotKeys::resumeOpenPicker(const GlobalShortcut &current)
{
    if (!std::exchange(m_openPickerSuspended, false))
        return std::nullopt;
    return registerOpenPicker(current);
}

ShellHotKeys::SwapOutcome
ShellHotKeys::applyRequestedGlobalShortcut(const GlobalShortcut &requested,
                                           const GlobalShortcut &current)
{
    if (requested == current && m_openPicker)
        return {true, {}};
    const HotKeyCenter::Registration candidate =
        m_center.registerHotKey(swappedOpenPickerId, requested.keyCode, requested.modifiers);
    if (!candidate.ref)
        return {false, hotKeyRegistrationMessage(requested.modifiers, requested.keyLabel,
                                                 candidate.status)};
    if (m_openPicker) {
        const HotKeyCenter::Status previous = m_center.unregisterHotKey(*m_openPicker);
        if (previous != HotKeyCenter::noError) {
            const HotKeyCenter::Status released = m_center.unregisterHotKey(*candidate.ref);
            return {false, shortcutSwapReleaseMessage(previous, released)};
        }
    }
    m_openPicker = candidate.ref;
    return {true, {}};
}

void ShellHotKeys::releaseAll()
{
    m_center.unregisterAll();
    m_openPicker.reset();
    m_pasteNext.reset();
}

} // namespace pellora
