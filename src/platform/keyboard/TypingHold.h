#pragma once

namespace pellora {

// Keeps the keys the user types away from the window in front for the moment the program types
// into it, and gives them to that window afterwards, in their order: a replacement typed while
// the user types on can then neither erase nor split the user's words.
//
// watchTyping() starts noting every key press that reaches a window; hold() then takes every
// keyboard, so that keys typed from then on come to the program and are kept, and tells whether
// a key reached a window between the two. While held, the events posted through the same
// keyboard go to the window that had the focus when the hold began, through a keyboard of the
// program's own: the keys the user holds down are not combined with them. release() types the
// kept keys into that window, modifiers included, and gives the keyboards back.
class TypingHold {
public:
    enum class Outcome {
        // Every keyboard is held, and no key reached a window since watchTyping().
        held,
        // A key reached a window first: nothing is held.
        keyCameFirst,
        // The keyboards cannot be held here (no means to, or another program holds one):
        // nothing is held.
        unavailable,
    };

    virtual ~TypingHold() = default;
    virtual void watchTyping() = 0;
    virtual Outcome hold() = 0;
    // Also ends a watch without a hold. Harmless when nothing is held.
    virtual void release() = 0;
    virtual bool isHolding() const = 0;
};

} // namespace pellora
