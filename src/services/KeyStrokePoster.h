#pragma once

#include "platform/clock/Scheduler.h"
#include "platform/keyboard/KeyEventPoster.h"
#include "platform/keyboard/ModifierState.h"
#include "platform/keyboard/TypingHold.h"
#include "platform/permissions/PermissionProvider.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace pellora {

// The default access check and key-stroke posters of the paster. Each sequence first puts its
// content on the clipboard, then waits for the user to let go of Shift, Control and Option
// (Shift, Super and Alt on X11) and of any other key that is no modifier (the key of the
// shortcut that asked for the paste: until it is up, the X server hands every key to that
// shortcut's grab, the posted ones included), lets go of any modifiers that are still held
// when the wait gives up, and posts its strokes with fixed pauses on the scheduler, so the
// event loop never blocks.
// Sequences never interleave: one that is asked for while another runs starts, clipboard
// write included, when that one ends; so the clipboard holds a sequence's own content until
// its paste stroke is posted. Main thread only; the keyboard, the permissions and the
// scheduler must outlive the poster.
// The stroke that pastes: Command-V (Ctrl+V on X11), Ctrl+Shift+V in most terminals, or
// Shift+Insert in the terminals that paste the primary selection with it.
struct PasteStroke {
    quint32 key = VirtualKeyCode::v;
    EventFlags flags = EventFlag::command;
};

class KeyStrokePoster {
public:
    using Completion = std::function<void(bool)>;
    // Puts the content to be pasted on the clipboard; false when it could not be written, and
    // then nothing of its sequence is posted. An empty write pastes what the clipboard holds.
    using ClipboardWrite = std::function<bool()>;

    static constexpr double modifierPollInterval = 0.010;
    static constexpr int modifierPollLimit = 40;
    static constexpr double pasteKeyHold = 0.012;
    static constexpr double strokePause = 0.004;
    static constexpr double pasteToCaretPause = 0.012;
    // How long a held keyboard waits at most for the window to take the paste.
    static constexpr double pasteTakenLimit = 1.0;
    static constexpr double pasteTakenPollInterval = 0.005;
    // Shift, Control and Option: held ones would turn the posted keys into another chord.
    static constexpr EventFlags waitedModifiers =
        EventFlag::shift | EventFlag::control | EventFlag::option;

    KeyStrokePoster(KeyEventPoster &keyboard, ModifierState &modifiers,
                    PermissionProvider &permissions, Scheduler &scheduler);
    // Lets go of a key that a running sequence holds down, so none stays down; posts nothing
    // else and calls no completion.
    ~KeyStrokePoster();
    KeyStrokePoster(const KeyStrokePoster &) = delete;
    KeyStrokePoster &operator=(const KeyStrokePoster &) = delete;

    // Trusted, allowed to post and no secure entry; all three are asked every time.
    bool isPasteAccessGranted();
    // The clipboard write, then Command-V. Completes with true when the strokes were posted.
    // With a typing hold (holdTypingWith) the keys the user types from the paste on (from
    // holdTypingUntilPaste() on, where the paste was asked for so) wait until the window has
    // taken the paste and follow it; the key-down and key-up then go out together.
    void postPasteKeystroke(ClipboardWrite write, Completion done);
    // The same with another stroke (terminals paste with Ctrl+Shift+V or Shift+Insert on X11).
    void postPasteKeystroke(PasteStroke stroke, ClipboardWrite write, Completion done);
    // The clipboard write, deleteCount Delete strokes, Command-V, then leftArrowCount Left
    // Arrow strokes. The keyword was typed, not a shortcut: no grab holds the keyboard, so only
    // held modifiers are waited for, not the key that ended the word. The clipboard is written
    // once the wait is over, and every stroke follows it at once, without pauses, but for
    // pasteToCaretPause before the caret moves: a key the user types on with would otherwise
    // land between the erasing and the paste. A write that says false (the user typed on)
    // posts nothing. With a typing hold (holdTypingWith) the order differs as said there.
    void postSnippetReplacement(int deleteCount, int leftArrowCount, ClipboardWrite write,
                                Completion done);
    // The same, pasting with another stroke (terminals paste with Ctrl+Shift+V or Shift+Insert).
    void postSnippetReplacement(int deleteCount, int leftArrowCount, PasteStroke paste,
                                ClipboardWrite write, Completion done);
    // Replacements then hold the user's typing: keys typed from the last look at them on are
    // kept from the window and reach it once it has taken the paste, after the replacement's
    // own strokes. The clipboard is written only once the typing is held, so a replacement that
    // does not go out leaves it as it was: a key typed before the hold, no focus or a keyboard
    // another program holds stop the replacement before the write, as a write that says false
    // does. `pasteDeliveries` counts the times another application has been handed what we put
    // on the clipboard: its change after the paste stroke is the window taking the paste (at
    // most pasteTakenLimit is waited for it). Where the server cannot hold the typing at all, a
    // replacement goes on as without. The hold must outlive the poster.
    void holdTypingWith(TypingHold &hold, std::function<std::uint64_t()> pasteDeliveries);
    // Holds the user's typing from now on for the paste about to be asked for (a choice made in
    // one of the program's own windows, whose focus must first go back to the window pasted
    // into): the next paste takes the hold over. Nothing holds the typing for longer than
    // pasteTakenLimit without a paste taking it over; endHoldWithoutPaste() ends it at once.
    // Nothing happens without a typing hold or while a sequence runs.
    void holdTypingUntilPaste();
    // A key that reached one of the program's own windows after holdTypingUntilPaste() was
    // asked for but before the hold began: it is typed after the paste, in front of the keys
    // held. False, nothing done, while no hold is on: the key is the window's.
    bool setAsideKeyTypedMeanwhile(unsigned char keycode, bool down);
    // The paste held for will not come (the focus did not come back, the content was only
    // copied): the keys held reach the window in front now.
    void endHoldWithoutPaste();
    // The clipboard write alone, in turn with the sequences: for content that is copied but
    // not pasted. Completes with whether it was written.
    void writeClipboard(ClipboardWrite write, Completion done);
    // A chord the user made on Pellora's window that belongs to the window now in front: once
    // the user has let go of its key (a key posted while the same key is still down is lost),
    // the key is typed with the chord's modifiers. Modifiers the user still holds are part of
    // the chord and are not waited for.
    void postChord(quint32 key, EventFlags flags, Completion done);
    // Ends every pause of the running and the waiting sequences at once: their remaining
    // strokes follow without pauses, before this returns, and they complete as usual.
    void cancel();

    bool isPosting() const { return m_running.has_value(); }

private:
    struct WriteClipboard {};
    // Waits for these modifiers to be let go, and for every key that is no modifier unless
    // told otherwise.
    struct WaitForRelease {
        EventFlags modifiers;
        bool ordinaryKeys = true;
    };
    struct ReleaseHeldModifiers {};
    struct OpenEventSource {};
    struct RequireKey {
        quint32 key;
    };
    struct PostKey {
        quint32 key;
        EventFlags flags;
        bool keyDown;
    };
    struct Pause {
        double seconds;
    };
    struct WatchTyping {};
    struct HoldTyping {};
    // Takes over the hold begun for this paste, or holds the typing now; a paste goes on
    // whatever the hold answers.
    struct HoldTypingForPaste {};
    struct LetPostedKeysThrough {};
    struct BeginPostedKeys {};
    struct NotePasteDeliveries {};
    // Until the window has taken the paste while the typing is held; otherwise a pause before
    // caret moves.
    struct AwaitPasteTaken {
        bool caretMovesFollow;
    };
    struct ReleaseTyping {};
    using Step =
        std::variant<WriteClipboard, WaitForRelease, ReleaseHeldModifiers, OpenEventSource,
                     RequireKey, PostKey, Pause, WatchTyping, HoldTyping, HoldTypingForPaste,
                     LetPostedKeysThrough, NotePasteDeliveries, AwaitPasteTaken,
                     BeginPostedKeys, ReleaseTyping>;
    struct Sequence {
        std::vector<Step> steps;
        ClipboardWrite write; // run by the WriteClipboard step
        Completion done;
        std::size_t next = 0;
        int modifierPolls = 0;
        std::uint64_t deliveriesBeforePaste = 0;
        // The wait for the window to take the paste has reached its bound.
        bool pasteWaitOver = false;
    };
    enum class Outcome { next, suspended, failed };

    std::vector<Step> pasteSteps(PasteStroke stroke) const;
    std::vector<Step> snippetSteps(int deleteCount, int leftArrowCount, PasteStroke paste) const;
    // One stroke; with a pause after its key-down and its key-up unless `paused` is false.
    static void appendKeyStroke(std::vector<Step> &steps, quint32 key, EventFlags flags,
                                bool paused = true);

    void enqueue(ClipboardWrite write, std::vector<Step> steps, Completion done);
    void startNextSequence();
    void resume();
    Outcome perform(const Step &step);
    Outcome waitForRelease(const WaitForRelease &wait);
    Outcome performTypingStep(const Step &step);
    Outcome awaitPasteTaken(const AwaitPasteTaken &await);
    void endPasteWait();
    bool isHoldingTyping() const { return m_hold && m_hold->isHolding(); }
    void suspend(double seconds);
    // The hold begun for a paste is no longer waiting for it.
    void forgetHoldForPaste();
    void finish(bool posted);

    KeyEventPoster &m_keyboard;
    ModifierState &m_modifiers;
    PermissionProvider &m_permissions;
    Scheduler &m_scheduler;
    TypingHold *m_hold = nullptr;
    std::function<std::uint64_t()> m_pasteDeliveries;
    std::optional<Sequence> m_running;
    std::deque<Sequence> m_waiting;
    std::optional<Scheduler::TaskId> m_pendingResume;
    // The end of the running sequence's wait for the paste to be taken.
    std::optional<Scheduler::TaskId> m_pasteWaitLimit;
    bool m_cancelled = false;
    // A hold begun by holdTypingUntilPaste() that no paste has taken over yet, and the end of
    // its time.
    bool m_heldForPaste = false;
    std::optional<Scheduler::TaskId> m_pasteHoldLimit;
    bool m_finishing = false;
};

} // namespace pellora
