#include "platform/keyboard/RecordingKeyboard.h"

#include <algorithm>

namespace pellora {

RecordingKeyboard::RecordingKeyboard(const Clock &clock)
    : m_clock(clock)
{
}

void RecordingKeyboard::holdModifiersUntil(EventFlags flags, double untilSeconds)
{
    m_heldUntilFlags = flags;
    m_heldUntil = untilSeconds;
}

void RecordingKeyboard::setKeyAvailable(quint32 key, bool available)
{
    if (available)
        m_unavailableKeys.erase(key);
    else
        m_unavailableKeys.insert(key);
}

void RecordingKeyboard::setKeyDown(quint32 keyCode, bool down)
{
    if (down)
        m_keysDown.insert(keyCode);
    else
        m_keysDown.erase(keyCode);
}

std::vector<RecordingKeyboard::Action> RecordingKeyboard::keyEvents() const
{
    std::vector<Action> events;
    std::copy_if(
        m_actions.begin(), m_actions.end(), std::back_inserter(events),
        [](const Action &action) { return action.kind != Action::Kind::releaseModifiers; });
    return events;
}

EventFlags RecordingKeyboard::currentModifierFlags()
{
    ++m_modifierReads;
    EventFlags flags = m_held;
    if (m_clock.monotonicSeconds() < m_heldUntil)
        flags |= m_heldUntilFlags;
    return flags;
}

bool RecordingKeyboard::openEventSource()
{
    ++m_sourceOpenings;
    return m_sourceAvailable;
}

bool RecordingKeyboard::canCreateKeyEvents(quint32 key)
{
    return m_sourceAvailable && !m_unavailableKeys.contains(key);
}

void RecordingKeyboard::postKeyEvent(quint32 key, EventFlags flags, bool keyDown)
{
    m_actions.push_back({keyDown ? Action::Kind::keyDown : Action::Kind::keyUp,
                         m_clock.monotonicSeconds(), key, flags});
}

bool RecordingKeyboard::releaseModifiers(EventFlags modifiers)
{
    if (!m_releaseAvailable)
        return false;
    m_actions.push_back({Action::Kind::releaseModifiers, m_clock.monotonicSeconds(), 0, modifiers});
    m_held &= ~modifiers;
    m_heldUntilFlags &= ~modifiers;
    return true;
}

std::optional<quint32> RecordingKeyboard::virtualKeyCodeOfKey(quint32 keycode)
{
    const auto found = m_layout.find(keycode);
    if (found == m_layout.end())
        return std::nullopt;
    return found->second;
}

} // namespace pellora
