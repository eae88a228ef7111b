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
        m_actions.begin(), m_actions.end(), std::back_inserter(events), [](const Action &action) {
            return action.kind == Action::Kind::keyDown || action.kind == Action::Kind::keyUp;
        });
    return events;
}

void RecordingKeyboard::record(Action::Kind kind, quint32 key, EventFlags flags)
{
    m_actions.push_back({kind, m_clock.monotonicSeconds(), key, flags});
}

void RecordingKeyboard::watchTyping()
{
    m_watching = true;
    record(Action::Kind::watchTyping);
}

TypingHold::Outcome RecordingKeyboard::hold()
{
    if (!m_watching || m_holding)
        return Outcome::unavailable;
    record(Action::Kind::hold);
    m_holding = m_holdOutcome == Outcome::held;
    if (!m_holding)
        release();
    return m_holdOutcome;
}

TypingHold::Outcome RecordingKeyboard::letPostedKeysThrough()
{
    if (!m_holding)
        return Outcome::unavailable;
    record(Action::Kind::letPostedKeysThrough);
    if (m_letThroughOutcome != Outcome::held)
        release();
    return m_letThroughOutcome;
}

void RecordingKeyboard::beginPostedKeys()
{
    if (m_holding)
        record(Action::Kind::beginPostedKeys);
}

void RecordingKeyboard::setAside(unsigned char keycode, bool down)
{
    if (m_holding)
        record(Action::Kind::setAside, keycode, down ? 1 : 0);
}

void RecordingKeyboard::release()
{
    if (m_holding) {
        for (const quint32 key : m_typedWhileHeld) {
            postKeyEvent(key, 0, true);
            postKeyEvent(key, 0, false);
        }
        m_typedWhileHeld.clear();
        record(Action::Kind::release);
    }
    m_holding = false;
    m_watching = false;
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
    record(keyDown ? Action::Kind::keyDown : Action::Kind::keyUp, key, flags);
}

bool RecordingKeyboard::releaseModifiers(EventFlags modifiers)
{
    if (!m_releaseAvailable)
        return false;
    record(Action::Kind::releaseModifiers, 0, modifiers);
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
