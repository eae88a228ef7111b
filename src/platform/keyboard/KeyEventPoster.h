#pragma once

#include "platform/keyboard/KeyEvents.h"

namespace pellora {

// Posts synthetic key events into whatever window has the keyboard focus.
class KeyEventPoster {
public:
    virtual ~KeyEventPoster() = default;
    // Makes posting ready; false when no key event can be posted at all (no display, no XTEST).
    // Keys are found in the layout as it is now: every sequence of strokes opens it first.
    // The keys held are read at the first key-down after it, and then followed through the
    // events posted, so that a burst of strokes waits for nothing between its keys.
    virtual bool openEventSource() = 0;
    // The keys held are read again at the next key-down: after a pause the user may have
    // pressed or let go of one.
    virtual void lookAtHeldKeysAgain() {}
    // Whether events for the key can be made: false when the layout lacks the key.
    virtual bool canCreateKeyEvents(quint32 key) = 0;
    // Posts one event. The receiving window sees exactly the modifiers in `flags`: modifiers that
    // are missing are pressed for the chord and let go after its key-up, and held modifiers that
    // are not in `flags` are let go first. Bits other than modifiers are ignored.
    virtual void postKeyEvent(quint32 key, EventFlags flags, bool keyDown) = 0;
    // Lets go of every held modifier key among `modifiers`; false when that cannot be done.
    virtual bool releaseModifiers(EventFlags modifiers) = 0;
};

} // namespace pellora
