#pragma once

namespace pellora {

// Keeps the keys the user types away from the window in front for the moment the program types
// into it, and gives them to that window afterwards, in their order: a replacement typed while
// the user types on can then neither erase nor split the user's words, whichever keyboard they
// come from.
//
// watchTyping() starts noting every key press that reaches a window; hold() then stops every
// keyboard where it is, so that keys typed from then on wait in the keyboard, and tells whether
// a key was typed since the watch began. Other connections to the server go on while held (the
// clipboard can be written). beginPostedKeys() marks where the program's keys start; the keys
// posted after it go to the window with letPostedKeysThrough(), all together and in front of
// every key the user typed meanwhile; the user's keys wait on until release() gives the
// keyboards back and they follow, in their order. Nothing may wait on another connection to
// the same server between beginPostedKeys() and letPostedKeysThrough(): for that moment no
// other program's request is served.
class TypingHold {
public:
    enum class Outcome {
        // Every keyboard is held, and no key was typed since watchTyping().
        held,
        // A key was typed first: nothing is held, and what was typed reaches the window as
        // typed.
        keyCameFirst,
        // The keyboards cannot be held on this server (it lacks the means): nothing is held,
        // and keys posted go out as they come.
        unavailable,
        // The keyboards could be held, but not now: no window has the keyboard focus, or
        // another program holds a keyboard, so posted keys would not reach the window the
        // user typed in. Nothing is held.
        refused,
    };

    virtual ~TypingHold() = default;
    virtual void watchTyping() = 0;
    virtual Outcome hold() = 0;
    // The keys posted from here on are the program's own, to go out together.
    virtual void beginPostedKeys() = 0;
    // Sends the keys posted since beginPostedKeys() to the window, in front of any key the
    // user typed meanwhile, and goes on holding the user's: held. keyCameFirst when the user's
    // keys kept coming between them for too long: then none of the posted keys reached the
    // window. Either way the user's keys are given to it at release().
    virtual Outcome letPostedKeysThrough() = 0;
    // Gives the keyboards back: the keys the user typed while held reach the window, in their
    // order. Keys posted since beginPostedKeys() and not let through are dropped. Also ends a
    // watch without a hold. Harmless when nothing is held.
    virtual void release() = 0;
    // A key typed after the hold was asked for that reached one of the program's own windows
    // before the hold began (the window the user chose the paste in): typed at release(), after
    // the posted keys and in front of every key held, in the order given. Ignored while nothing
    // is held.
    virtual void setAside(unsigned char keycode, bool down) = 0;
    virtual bool isHolding() const = 0;
};

} // namespace pellora
