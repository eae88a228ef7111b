#pragma once

#include "platform/clock/Clock.h"
#include "platform/keyboard/KeyEventPoster.h"
#include "platform/keyboard/KeyLayout.h"
#include "platform/keyboard/KeyState.h"
#include "platform/keyboard/ModifierState.h"
#include "platform/keyboard/TypingHold.h"

#include <map>
#include <set>
#include <vector>

namespace pellora {

// A keyboard that posts nothing: it records every event with the monotonic time of its clock,
// and plays back modifier and key states and a layout that a test sets up, so key sequences can
// be checked for order, flags and timing without a display. Its typing hold records when it is
// watched, held and released, and types the keys a test has the user type meanwhile when it is
// released.
class RecordingKeyboard final : public KeyEventPoster,
                                public ModifierState,
                                public KeyState,
                                public KeyLayout,
                                public TypingHold {
public:
    struct Action {
        enum class Kind {
            keyDown,
            keyUp,
            releaseModifiers,
            watchTyping,
            hold,
            letPostedKeysThrough,
            beginPostedKeys,
            release,
            setAside
        };
        Kind kind = Kind::keyDown;
        double time = 0;
        quint32 key = 0;
        EventFlags flags = 0; // the event's flags, or the released modifiers
        bool operator==(const Action &) const = default;
    };

    explicit RecordingKeyboard(const Clock &clock);

    // Modifiers held until released through releaseModifiers() or setHeldModifiers().
    void setHeldModifiers(EventFlags flags) { m_held = flags; }
    // Modifiers held until the clock's monotonic time reaches `untilSeconds`.
    void holdModifiersUntil(EventFlags flags, double untilSeconds);
    // A key that is no modifier held until the clock's monotonic time reaches `untilSeconds`.
    void holdOrdinaryKeyUntil(double untilSeconds) { m_ordinaryKeyHeldUntil = untilSeconds; }
    void setEventSourceAvailable(bool available) { m_sourceAvailable = available; }
    void setKeyAvailable(quint32 key, bool available);
    void setModifierReleaseAvailable(bool available) { m_releaseAvailable = available; }
    void setKeyDown(quint32 keyCode, bool down);
    void setKeyRepeatTiming(KeyRepeatTiming timing) { m_repeatTiming = timing; }
    // The virtual key code that the key of an X keycode stands for in the layout played back.
    void setKeyOfKeycode(quint32 keycode, quint32 keyCode) { m_layout[keycode] = keyCode; }

    // What the next holds answer (held at first).
    void setHoldOutcome(Outcome outcome) { m_holdOutcome = outcome; }
    // What the next letPostedKeysThrough() answers (held at first).
    void setLetThroughOutcome(Outcome outcome) { m_letThroughOutcome = outcome; }
    // A key the user types while the typing is held: typed (down and up, no flags) at release.
    void typeWhileHeld(quint32 key) { m_typedWhileHeld.push_back(key); }

    const std::vector<Action> &actions() const { return m_actions; }
    std::vector<Action> keyEvents() const;
    int modifierReads() const { return m_modifierReads; }
    int sourceOpenings() const { return m_sourceOpenings; }

    EventFlags currentModifierFlags() override;
    bool isOrdinaryKeyDown() override
    {
        return m_clock.monotonicSeconds() < m_ordinaryKeyHeldUntil;
    }
    bool isKeyDown(quint32 keyCode) override { return m_keysDown.contains(keyCode); }
    KeyRepeatTiming keyRepeatTiming() override { return m_repeatTiming; }
    bool openEventSource() override;
    bool canCreateKeyEvents(quint32 key) override;
    void postKeyEvent(quint32 key, EventFlags flags, bool keyDown) override;
    bool releaseModifiers(EventFlags modifiers) override;
    std::optional<quint32> virtualKeyCodeOfKey(quint32 keycode) override;
    void watchTyping() override;
    Outcome hold() override;
    Outcome letPostedKeysThrough() override;
    void beginPostedKeys() override;
    void release() override;
    // Recorded with the keycode as the key, and 1 as the flags for a press.
    void setAside(unsigned char keycode, bool down) override;
    bool isHolding() const override { return m_holding; }

private:
    void record(Action::Kind kind, quint32 key = 0, EventFlags flags = 0);

    const Clock &m_clock;
    EventFlags m_held = 0;
    EventFlags m_heldUntilFlags = 0;
    double m_heldUntil = 0;
    double m_ordinaryKeyHeldUntil = 0;
    bool m_sourceAvailable = true;
    bool m_releaseAvailable = true;
    std::set<quint32> m_unavailableKeys;
    std::set<quint32> m_keysDown;
    std::map<quint32, quint32> m_layout;
    KeyRepeatTiming m_repeatTiming;
    std::vector<Action> m_actions;
    Outcome m_holdOutcome = Outcome::held;
    Outcome m_letThroughOutcome = Outcome::held;
    bool m_watching = false;
    bool m_holding = false;
    std::vector<quint32> m_typedWhileHeld;
    int m_modifierReads = 0;
    int m_sourceOpenings = 0;
};

} // namespace pellora
