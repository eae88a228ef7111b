#pragma once

namespace pellora {

// Keeps the keys the user types away from the window in front for the moment the program types
// into it, and gives them to that window afterwards, in their order: a replacement typed while
// the user types on can then neither erase nor split the user's words.
//
// watchTyping() starts noting every key press that reaches a window; hold() then stops every
// keyboard where it is, so that keys typed from then on wait in the keyboard, and tells whether
// a key was typed since the watch began. The keys posted next wait too, in front of any the
// user types, until letPostedKeysThrough() sends them on to the window; the user's keys wait on
// until release() gives the keyboards back and they follow, in their order. Nothing may wait on
// another connection to the same server between hold() and letPostedKeysThrough(): for that
// moment no other program's request is served.
class TypingHold {
public:
    enum class Outcome {
        // Every keyboard is held, and no key was typed since watchTyping().
        held,
        // A key was typed first: nothing is held, and what was typed reaches the window as
        // typed.
        keyCameFirst,
        // The keyboards cannot be held here (no means to, or another program holds one):
        // nothing is held.
        unavailable,
    };

    virtual ~TypingHold() = default;
    virtual void watchTyping() = 0;
    virtual Outcome hold() = 0;
    // Sends the keys posted since hold() to the window, before any key the user typed
    // meanwhile, and goes on holding the user's: held. keyCameFirst when a key the user typed
    // would have reached the window before them: then none of the posted keys does, the user's
    // follow as typed, and nothing is held any more.
    virtual Outcome letPostedKeysThrough() = 0;
    // Takes the keys the user typed so far out of the keyboards' way: keys posted next reach
    // the window before them, and release() types them after. For strokes that must follow the
    // posted ones at once (the caret moved back into a snippet).
    virtual void setHeldKeysAside() = 0;
    // Also ends a watch without a hold. Harmless when nothing is held.
    virtual void release() = 0;
    virtual bool isHolding() const = 0;
};

} // namespace pellora
