#include "services/KeyStrokePoster.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace pellora {

KeyStrokePoster::KeyStrokePoster(KeyEventPoster &keyboard, ModifierState &modifiers,
                                 PermissionProvider &permissions, Scheduler &scheduler)
    : m_keyboard(keyboard)
    , m_modifiers(modifiers)
    , m_permissions(permissions)
    , m_scheduler(scheduler)
{
}

KeyStrokePoster::~KeyStrokePoster()
{
    if (m_pendingResume)
        m_scheduler.cancel(*m_pendingResume);
    endPasteWait();
    if (m_heldForPaste) {
        forgetHoldForPaste();
        m_hold->release();
    }
    if (!m_running)
        return;
    // Let go of a key that is down; post nothing new.
    for (std::size_t i = m_running->next; i < m_running->steps.size(); ++i) {
        const Step &step = m_running->steps[i];
        if (std::holds_alternative<Pause>(step))
            continue;
        const auto *post = std::get_if<PostKey>(&step);
        if (!post || post->keyDown)
            break;
        m_keyboard.postKeyEvent(post->key, post->flags, false);
    }
    // The user's keys held meanwhile are typed and the keyboards given back.
    if (m_hold)
        m_hold->release();
}

bool KeyStrokePoster::isPasteAccessGranted()
{
    const bool trusted = m_permissions.isProcessTrusted();
    const bool canPost = m_permissions.canPostKeyboardEvents();
    const bool secureInput = m_permissions.isSecureInputEnabled();
    return trusted && canPost && !secureInput;
}

void KeyStrokePoster::postPasteKeystroke(ClipboardWrite write, Completion done)
{
    postPasteKeystroke(PasteStroke{}, std::move(write), std::move(done));
}

void KeyStrokePoster::postPasteKeystroke(PasteStroke stroke, ClipboardWrite write, Completion done)
{
    enqueue(std::move(write), pasteSteps(stroke), std::move(done));
}

void KeyStrokePoster::postSnippetReplacement(int deleteCount, int leftArrowCount,
                                             ClipboardWrite write, Completion done)
{
    postSnippetReplacement(deleteCount, leftArrowCount, PasteStroke{}, std::move(write),
                           std::move(done));
}

void KeyStrokePoster::postSnippetReplacement(int deleteCount, int leftArrowCount, PasteStroke paste,
                                             ClipboardWrite write, Completion done)
{
    enqueue(std::move(write), snippetSteps(deleteCount, leftArrowCount, paste), std::move(done));
}

void KeyStrokePoster::holdTypingWith(TypingHold &hold,
                                     std::function<std::uint64_t()> pasteDeliveries)
{
    m_hold = &hold;
    m_pasteDeliveries = std::move(pasteDeliveries);
}

void KeyStrokePoster::holdTypingUntilPaste()
{
    if (!m_hold || m_running || m_hold->isHolding())
        return;
    // A key that came first went to the program's own window, where it is set aside once the
    // typing is held: the hold is asked for again, a few times, as the user may type on.
    TypingHold::Outcome outcome = TypingHold::Outcome::keyCameFirst;
    for (int attempt = 0; attempt < 3 && outcome == TypingHold::Outcome::keyCameFirst; ++attempt) {
        m_hold->watchTyping();
        outcome = m_hold->hold();
    }
    if (outcome != TypingHold::Outcome::held) {
        m_hold->release();
        return;
    }
    m_heldForPaste = true;
    m_pasteHoldLimit = m_scheduler.schedule(pasteTakenLimit, [this] {
        m_pasteHoldLimit.reset();
        endHoldWithoutPaste();
    });
}

bool KeyStrokePoster::setAsideKeyTypedMeanwhile(unsigned char keycode, bool down)
{
    if (!isHoldingTyping())
        return false;
    m_hold->setAside(keycode, down);
    return true;
}

void KeyStrokePoster::endHoldWithoutPaste()
{
    if (!m_heldForPaste)
        return;
    forgetHoldForPaste();
    m_hold->release();
}

void KeyStrokePoster::forgetHoldForPaste()
{
    m_heldForPaste = false;
    if (m_pasteHoldLimit)
        m_scheduler.cancel(*m_pasteHoldLimit);
    m_pasteHoldLimit.reset();
}

void KeyStrokePoster::writeClipboard(ClipboardWrite write, Completion done)
{
    enqueue(std::move(write), {}, std::move(done));
}

void KeyStrokePoster::postChord(quint32 key, EventFlags flags, Completion done)
{
    enqueue({},
            {WaitForRelease{0}, OpenEventSource{}, RequireKey{key}, PostKey{key, flags, true},
             Pause{strokePause}, PostKey{key, flags, false}},
            std::move(done));
}

void KeyStrokePoster::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_pendingResume) {
        m_scheduler.cancel(*m_pendingResume);
        m_pendingResume.reset();
        resume();
    }
    m_cancelled = false;
}

std::vector<KeyStrokePoster::Step> KeyStrokePoster::pasteSteps(PasteStroke stroke) const
{
    // The paste carries exactly its chord.
    std::vector<Step> steps{WaitForRelease{waitedModifiers}, ReleaseHeldModifiers{},
                            OpenEventSource{}, RequireKey{stroke.key}};
    if (!m_hold) {
        // It holds its key a little longer than other strokes.
        steps.insert(steps.end(), {PostKey{stroke.key, stroke.flags, true}, Pause{pasteKeyHold},
                                   PostKey{stroke.key, stroke.flags, false}});
        return steps;
    }
    // The chord goes out as one run in front of the keys the user typed meanwhile, which
    // follow once the window has taken the paste. Nothing may pause inside the run: the
    // server is held for it.
    steps.insert(steps.end(),
                 {HoldTypingForPaste{}, NotePasteDeliveries{}, BeginPostedKeys{},
                  PostKey{stroke.key, stroke.flags, true}, PostKey{stroke.key, stroke.flags, false},
                  LetPostedKeysThrough{}, AwaitPasteTaken{false}, ReleaseTyping{}});
    return steps;
}

std::vector<KeyStrokePoster::Step>
KeyStrokePoster::snippetSteps(int deleteCount, int leftArrowCount, PasteStroke paste) const
{
    // Every key is checked before the write: a stroke that cannot be made half way would leave
    // the keyword half erased. Nothing comes between the write and the first stroke.
    std::vector<Step> steps{WaitForRelease{waitedModifiers, false}, ReleaseHeldModifiers{},
                            OpenEventSource{}, RequireKey{VirtualKeyCode::deleteKey},
                            RequireKey{paste.key}};
    if (leftArrowCount > 0)
        steps.push_back(RequireKey{VirtualKeyCode::leftArrow});
    // The typing is watched from before the last look at it (in the write), so that the hold
    // can tell whether a key came before it. The snippet goes on the clipboard only once the
    // typing is held: from there on the replacement goes out.
    if (m_hold)
        steps.insert(steps.end(),
                     {WatchTyping{}, HoldTyping{}, WriteClipboard{}, BeginPostedKeys{}});
    else
        steps.push_back(WriteClipboard{});
    for (int i = 0; i < deleteCount; ++i)
        appendKeyStroke(steps, VirtualKeyCode::deleteKey, 0, false);
    if (m_hold)
        steps.push_back(NotePasteDeliveries{});
    appendKeyStroke(steps, paste.key, paste.flags, false);
    if (m_hold)
        steps.push_back(LetPostedKeysThrough{});
    // The window asks for the clipboard when it takes the paste, and some insert what comes
    // back later still: the caret moves, and the keys typed meanwhile follow, once the text
    // is in.
    if (m_hold || leftArrowCount > 0)
        steps.push_back(AwaitPasteTaken{leftArrowCount > 0});
    // The caret moves go out in front of the keys the user typed while the paste was taken.
    if (m_hold && leftArrowCount > 0)
        steps.push_back(BeginPostedKeys{});
    for (int i = 0; i < leftArrowCount; ++i)
        appendKeyStroke(steps, VirtualKeyCode::leftArrow, 0, false);
    if (m_hold && leftArrowCount > 0)
        steps.push_back(LetPostedKeysThrough{});
    if (m_hold)
        steps.push_back(ReleaseTyping{});
    return steps;
}

void KeyStrokePoster::appendKeyStroke(std::vector<Step> &steps, quint32 key, EventFlags flags,
                                      bool paused)
{
    const EventFlags strokeFlags = flags | EventFlag::nonCoalesced;
    steps.push_back(RequireKey{key});
    steps.push_back(PostKey{key, strokeFlags, true});
    if (paused)
        steps.push_back(Pause{strokePause});
    steps.push_back(PostKey{key, strokeFlags, false});
    if (paused)
        steps.push_back(Pause{strokePause});
}

void KeyStrokePoster::enqueue(ClipboardWrite write, std::vector<Step> steps, Completion done)
{
    const bool placesItsWrite = std::any_of(steps.cbegin(), steps.cend(), [](const Step &step) {
        return std::holds_alternative<WriteClipboard>(step);
    });
    if (write && !placesItsWrite)
        steps.insert(steps.begin(), WriteClipboard{});
    m_waiting.push_back(Sequence{std::move(steps), std::move(write), std::move(done)});
    if (!m_running && !m_finishing)
        startNextSequence();
}

void KeyStrokePoster::startNextSequence()
{
    while (!m_running && !m_waiting.empty()) {
        m_running = std::move(m_waiting.front());
        m_waiting.pop_front();
        resume();
    }
}

void KeyStrokePoster::resume()
{
    m_pendingResume.reset();
    while (m_running && m_running->next < m_running->steps.size()) {
        switch (perform(m_running->steps[m_running->next])) {
        case Outcome::next:
            ++m_running->next;
            break;
        case Outcome::suspended:
            return;
        case Outcome::failed:
            finish(false);
            return;
        }
    }
    if (m_running)
        finish(true);
}

KeyStrokePoster::Outcome KeyStrokePoster::perform(const Step &step)
{
    if (std::holds_alternative<WriteClipboard>(step)) {
        if (!m_running->write)
            return Outcome::next; // pastes what the clipboard holds
        // Exceptions must not reach the event loop that resumes the sequence.
        try {
            return m_running->write() ? Outcome::next : Outcome::failed;
        } catch (const std::exception &) {
            return Outcome::failed;
        }
    }
    if (const auto *wait = std::get_if<WaitForRelease>(&step))
        return isHoldingTyping() ? Outcome::next : waitForRelease(*wait);
    if (std::holds_alternative<ReleaseHeldModifiers>(step)) {
        if (isHoldingTyping())
            return Outcome::next;
        // The wait may have given up: a modifier still held would change the chord.
        const EventFlags held = m_modifiers.currentModifierFlags() & waitedModifiers;
        return held == 0 || m_keyboard.releaseModifiers(held) ? Outcome::next : Outcome::failed;
    }
    if (std::holds_alternative<WatchTyping>(step) || std::holds_alternative<HoldTyping>(step) ||
        std::holds_alternative<HoldTypingForPaste>(step) ||
        std::holds_alternative<LetPostedKeysThrough>(step) ||
        std::holds_alternative<NotePasteDeliveries>(step) ||
        std::holds_alternative<AwaitPasteTaken>(step) ||
        std::holds_alternative<BeginPostedKeys>(step) ||
        std::holds_alternative<ReleaseTyping>(step))
        return performTypingStep(step);
    if (std::holds_alternative<OpenEventSource>(step))
        return m_keyboard.openEventSource() ? Outcome::next : Outcome::failed;
    if (const auto *require = std::get_if<RequireKey>(&step))
        return m_keyboard.canCreateKeyEvents(require->key) ? Outcome::next : Outcome::failed;
    if (const auto *post = std::get_if<PostKey>(&step)) {
        m_keyboard.postKeyEvent(post->key, post->flags, post->keyDown);
        return Outcome::next;
    }
    const double seconds = std::get<Pause>(step).seconds;
    m_keyboard.lookAtHeldKeysAgain();
    if (m_cancelled)
        return Outcome::next; // a cancelled pause ends at once
    ++m_running->next;
    suspend(seconds);
    return Outcome::suspended;
}

KeyStrokePoster::Outcome KeyStrokePoster::waitForRelease(const WaitForRelease &wait)
{
    const EventFlags modifiers = wait.modifiers;
    // At most modifierPollLimit reads, each followed by a pause while a modifier is held; the
    // last pause is followed by no read and the sequence goes on regardless. A cancelled pause
    // counts as done.
    Sequence &sequence = *m_running;
    while (sequence.modifierPolls < modifierPollLimit) {
        const bool modifiersUp =
            modifiers == 0 || (m_modifiers.currentModifierFlags() & modifiers) == 0;
        if (modifiersUp && !(wait.ordinaryKeys && m_modifiers.isOrdinaryKeyDown()))
            return Outcome::next;
        ++sequence.modifierPolls;
        if (!m_cancelled) {
            suspend(modifierPollInterval);
            return Outcome::suspended;
        }
    }
    return Outcome::next;
}

KeyStrokePoster::Outcome KeyStrokePoster::performTypingStep(const Step &step)
{
    if (std::holds_alternative<WatchTyping>(step)) {
        m_hold->watchTyping();
        return Outcome::next;
    }
    if (std::holds_alternative<HoldTyping>(step)) {
        // A key that reached the window before the hold would be erased, and keys posted with
        // no focus or into another program's grab would not reach the word: nothing is typed,
        // nor written. Where no hold is possible at all, the replacement goes on as without.
        const TypingHold::Outcome outcome = m_hold->hold();
        return outcome == TypingHold::Outcome::held || outcome == TypingHold::Outcome::unavailable
                   ? Outcome::next
                   : Outcome::failed;
    }
    if (std::holds_alternative<HoldTypingForPaste>(step)) {
        if (m_heldForPaste) {
            forgetHoldForPaste();
            return Outcome::next;
        }
        // A key that came first reached the window before the paste, as typed; any other
        // answer leaves nothing held, and the paste goes out as without a hold.
        if (!m_hold->isHolding()) {
            m_hold->watchTyping();
            m_hold->hold();
        }
        return Outcome::next;
    }
    if (std::holds_alternative<LetPostedKeysThrough>(step)) {
        // The user's keys kept coming between the posted ones: those were taken back unseen.
        return m_hold->letPostedKeysThrough() == TypingHold::Outcome::keyCameFirst ? Outcome::failed
                                                                                   : Outcome::next;
    }
    if (std::holds_alternative<BeginPostedKeys>(step)) {
        m_hold->beginPostedKeys();
        return Outcome::next;
    }
    if (std::holds_alternative<NotePasteDeliveries>(step)) {
        m_running->deliveriesBeforePaste = m_pasteDeliveries ? m_pasteDeliveries() : 0;
        return Outcome::next;
    }
    if (const auto *await = std::get_if<AwaitPasteTaken>(&step))
        return awaitPasteTaken(*await);
    m_hold->release();
    return Outcome::next;
}

KeyStrokePoster::Outcome KeyStrokePoster::awaitPasteTaken(const AwaitPasteTaken &await)
{
    if (!isHoldingTyping()) {
        if (!await.caretMovesFollow)
            return Outcome::next;
        return perform(Pause{pasteToCaretPause});
    }
    Sequence &sequence = *m_running;
    const bool taken = m_pasteDeliveries && m_pasteDeliveries() != sequence.deliveriesBeforePaste;
    if (taken || m_cancelled || sequence.pasteWaitOver) {
        endPasteWait();
        return Outcome::next;
    }
    // The bound is kept by the clock, not by counting polls: on a busy machine every poll
    // comes late, and the keyboards would stay held for longer than it.
    if (!m_pasteWaitLimit) {
        m_pasteWaitLimit = m_scheduler.schedule(pasteTakenLimit, [this] {
            m_pasteWaitLimit.reset();
            if (!m_running)
                return;
            m_running->pasteWaitOver = true;
            if (m_pendingResume)
                m_scheduler.cancel(*std::exchange(m_pendingResume, std::nullopt));
            resume();
        });
    }
    suspend(pasteTakenPollInterval);
    return Outcome::suspended;
}

void KeyStrokePoster::endPasteWait()
{
    if (m_pasteWaitLimit)
        m_scheduler.cancel(*std::exchange(m_pasteWaitLimit, std::nullopt));
}

void KeyStrokePoster::suspend(double seconds)
{
    m_pendingResume = m_scheduler.schedule(seconds, [this] { resume(); });
}

void KeyStrokePoster::finish(bool posted)
{
    endPasteWait();
    // A sequence that stops half way gives the keyboards back too, a hold begun for a paste
    // to come included (the paste was only copied).
    if (m_hold) {
        forgetHoldForPaste();
        m_hold->release();
    }
    Completion done = std::move(m_running->done);
    m_running.reset();
    m_finishing = true;
    if (done)
        done(posted);
    m_finishing = false;
    startNextSequence();
}

} // namespace pellora
