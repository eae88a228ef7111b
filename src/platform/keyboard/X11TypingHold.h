#pragma once

#include "platform/keyboard/TypingHold.h"
#include "platform/keyboard/X11KeyMap.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace pellora {

// Holding the user's typing on an X server with XInput 2.2 (see TypingHold). The server's own
// order does the work. A master keyboard grabbed in synchronous mode stops where it is: every
// key that reaches it from then on, typed on a keyboard of the machine, typed by another
// program through XTEST or posted by us, waits in the one queue of that keyboard, in the order
// the server took them in, and the grab hands them on one at a time (XIAllowEvents with
// XISyncDevice) or lets the whole queue go to the window in front as if never held
// (XIReplayDevice). The posted keys therefore go out only as one run at the head of that
// queue: anything of the user's in front of or among them is taken off the queue first, to be
// typed after them (a modifier held down, by those keys or since before the hold, is let go for
// the run's length), and the keys waiting behind them stay behind the grab of the stop key that
// ends the run. While the program posts it grabs the server, so the only XTEST keys then are
// its own; keys of the machine's keyboards are not requests and come whenever they come, which
// the raw events of the devices under the keyboard tell in the server's own order. For the same
// reason the core keyboard is let go only where it stopped at a key, never from an empty queue:
// the next key of such a queue is handed to the program, and a key of the machine's could come
// in the moment before the grab ends. No input device is added: programs that follow one keyboard
// only (Chromium) or set a cursor on every pointer (GTK) see the session's devices unchanged.
//
// The hold is always in one of its states, told by what it holds (the watch, the keyboards it
// stops, the server's grab and the keys it set aside), so that the two never disagree; each
// transition checks the state it leaves, in one place (leaves), and releaseEverything() is the
// one way back to idle, from any state. A master keyboard may vanish while it is held (a
// keyboard unplugged, a master removed): every request on one is trapped like the grabs, and
// one that is gone is no longer held. Main thread only, on the key poster's own connection.
class X11TypingHold {
public:
    using Outcome = TypingHold::Outcome;

    enum class State {
        // Nothing selected, nothing grabbed.
        idle,
        // The raw key events of every device are selected: a key typed is told of. Nothing
        // is grabbed.
        watching,
        // Every master keyboard is stopped by a synchronous grab, and the stop key is grabbed
        // where the layout has a key without symbols. The server is not grabbed.
        keyboardsHeld,
        // As keyboardsHeld, and the server is grabbed: the program's posted keys are gathered,
        // to go out as one run.
        serverAndKeyboardsHeld,
        // As keyboardsHeld, and keys of the user's were taken off the core keyboard's queue:
        // they are typed again, in their order, when everything is let go.
        keysSetAside,
    };

    // What the hold needs of the key poster whose keys it lets through.
    class Poster {
    public:
        // Posts one key event through XTEST at once, as the poster posts its own.
        virtual void send(unsigned char keycode, bool down) = 0;
        // The keys held may have changed without the poster's events: it reads them again.
        virtual void lookAtHeldKeysAgain() = 0;

    protected:
        ~Poster() = default;
    };

    // `display` is the poster's connection, and outlives the hold.
    X11TypingHold(Display *display, Poster &poster);
    X11TypingHold(const X11TypingHold &) = delete;
    X11TypingHold &operator=(const X11TypingHold &) = delete;

    State state() const;

    // idle -> watching.
    void watchTyping();
    // watching -> keyboardsHeld; any other outcome lets everything go.
    Outcome hold();
    // keyboardsHeld or keysSetAside -> serverAndKeyboardsHeld, while the core keyboard is
    // stopped.
    void beginPostedKeys();
    // Whether a key posted now is gathered (it goes out with the run), not sent at once.
    bool gathersPostedKeys() const { return state() == State::serverAndKeyboardsHeld; }
    void gather(unsigned char keycode, bool down);
    // serverAndKeyboardsHeld -> keyboardsHeld, or keysSetAside when keys of the user's were
    // taken off the queue.
    Outcome letPostedKeysThrough();
    // Any state -> idle: the keys set aside are typed with the stop key behind them, where the
    // core keyboard is let go, the stop key's grab ends, every keyboard the hold grabbed is let
    // go whatever its steps concluded about it, and the watch ends. Posted keys not let through are
    // dropped: a sequence that stops half way types none of them.
    void releaseEverything();
    // Keys typed before the hold began that the program took in elsewhere: typed first of the
    // keys set aside (see TypingHold::setAside). Only while holding.
    void setAside(unsigned char keycode, bool down);
    bool isHolding() const { return !m_stopped.empty(); }
    // While idle: lets go, through the XTEST keyboard, of the modifiers that a run pressed again
    // there for another keyboard and the user has let go of since (see
    // releasesOfKeysPressedAgain). Taken before the program posts keys, and by watchTyping().
    void letGoOfKeysPressedAgain();
    // A step the release takes with every key waiting in the core keyboard taken and the
    // keyboard still stopped, right before it is let go: a test types a key of the machine's
    // there, the one moment such a key could be handed to the hold and never typed.
    void beforeLettingGo(std::function<void()> step) { m_beforeLettingGo = std::move(step); }

private:
    struct TypedKey {
        unsigned char keycode;
        bool down;
        int source = 0; // the device that typed it
    };
    // The key events of the devices under the keyboards, in the order the server took them
    // in: whether each came from the core keyboard's XTEST device, and whether it was a press.
    struct RawKey {
        bool posted;
        bool down;
    };
    // The keyboard the program's keys go through (the server's core keyboard, the one that goes
    // with the program's pointer) and the XTEST keyboard under it that posts them.
    struct CoreKeyboard {
        int master = 0;
        int xtest = 0;
    };
    // How often the posted run is sent again after keys of the user came among it.
    static constexpr int maximumRuns = 64;
    // How many keys one emptying of the queue takes at most (a key held down repeats).
    static constexpr int maximumTakenAtOnce = 4096;

    // Whether the state is one of those a step leaves.
    bool leaves(std::initializer_list<State> states) const;
    static std::optional<CoreKeyboard> findCoreKeyboard(Display *display);
    bool isCoreStopped() const;
    bool hasInput2();
    void selectRawKeys(bool on);
    bool readEvents();
    bool grabKeyboard(int device, int mode);
    // XIAllowEvents on the core keyboard; false, the keyboard no longer held, when it is gone.
    bool allowCoreEvents(int mode);
    void ungrabKeyboard(int device);
    std::optional<unsigned char> unusedKeycode();
    void grabStopKey();
    void ungrabStopKey();
    bool isStopKey(const TypedKey &key) const;
    void letGoOfEveryKeyboardGrabbed();
    void grabServer();
    void ungrabServer();
    bool sendFirst(bool takenKeys);
    bool letTheRunGo(bool stopAgain, bool stopBehind);
    void letGoAtTheStopKey();
    void takeTheStepBeforeLettingGo();
    bool isAUserKeyPressedAmongPosted() const;
    void takeWaitingKeys(bool ownKeysAmongThem);
    void keepTheUsersKeys(bool ownKeysAmongThem);
    void typeTheKeysSetAside();
    void endWatch();
    static std::vector<TypedKey> keysToType(const std::vector<TypedKey> &keys, Display *display);
    std::vector<TypedKey> withoutTheHeldModifiers(std::vector<TypedKey> run);
    std::vector<TypedKey> releasesOfKeysPressedAgain();
    std::vector<TypedKey> takenKeysToType();
    X11KeyMap keysTheXTestKeyboardHolds();

    Display *m_display;
    Poster &m_poster;
    // The raw key events of every device are selected.
    bool m_watching = false;
    int m_xiOpcode = -1; // 0: the server has no XInput 2.2
    std::optional<CoreKeyboard> m_core;
    // The master keyboards stopped by a synchronous grab. The core keyboard leaves it when it
    // is no longer the hold's to stop (another grab ended it, or the run let it go).
    std::vector<int> m_stopped;
    // Every master keyboard the hold asked the server to grab, whatever became of the grab:
    // each is let go at the release.
    std::vector<int> m_grabbed;
    // Between steps only while the program's posted keys are gathered (a step may grab it for
    // a moment too).
    bool m_serverGrabbed = false;
    // What the program posts in serverAndKeyboardsHeld, sent as one run; and the user's keys
    // taken off the core keyboard's queue, in their order, to be typed after the posted ones.
    std::vector<TypedKey> m_posted;
    std::vector<TypedKey> m_taken;
    // How many of the taken keys, at their head, were handed in by setAside().
    std::size_t m_takenElsewhere = 0;
    // The modifiers of other keyboards that a posted run let go of and pressed again through
    // the XTEST keyboard (see withoutTheHeldModifiers), until the user has let go of them: kept
    // from one hold to the next.
    std::vector<unsigned char> m_pressedAgain;
    // Since the last look: the keys the grab handed to the program, and the raw key events.
    std::vector<TypedKey> m_handed;
    std::vector<RawKey> m_rawKeys;
    // A key that types nothing (no symbol on it), on which the program holds a synchronous
    // grab of its own while it holds the typing: a run that must leave the keyboard stopped
    // behind it ends with a press and release of it, and the server stops the keyboard there,
    // in the queue's own order, with no moment in which a key of the user's could slip past.
    std::optional<unsigned char> m_stopKey;
    // The program holds the passive grab of the stop key. Its keycode is known until the
    // release ends, so that a stop key still waiting in a queue is told from the user's keys.
    bool m_stopKeyGrabbed = false;
    std::function<void()> m_beforeLettingGo;
};

} // namespace pellora
