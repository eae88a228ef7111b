#include "services/KeyEventPaster.h"

#include "services/KeyStrokePoster.h"
#include "services/PasterMessages.h"

#include <QPointer>

#include <memory>

namespace pellora {

namespace {

// Command is Ctrl on X11.
PasteStroke pasteStroke(PasteChord chord)
{
    switch (chord) {
    case PasteChord::ctrlShiftV:
        return {VirtualKeyCode::v, EventFlag::command | EventFlag::shift};
    case PasteChord::shiftInsert:
        return {VirtualKeyCode::insert, EventFlag::shift};
    case PasteChord::ctrlV:
    case PasteChord::none:
        break;
    }
    return {};
}

} // namespace

KeyEventPaster::State KeyEventPaster::State::failed(KeyEventPasteError error)
{
    State state(Kind::error);
    state.m_error = std::move(error);
    return state;
}

KeyEventPaster::KeyEventPaster(AccessCheck pasteAccessCheck, PasteEventPoster pasteEventPoster,
                               SnippetReplacementPoster snippetReplacementPoster,
                               ClipboardWriter clipboardWriter, QObject *parent)
    : QObject(parent)
    , m_pasteAccessCheck(std::move(pasteAccessCheck))
    , m_pasteEventPoster(std::move(pasteEventPoster))
    , m_snippetReplacementPoster(std::move(snippetReplacementPoster))
    , m_clipboardWriter(std::move(clipboardWriter))
{
}

std::unique_ptr<KeyEventPaster> KeyEventPaster::withDefaultPosters(KeyStrokePoster &poster)
{
    auto runner = std::make_unique<KeyEventPaster>(
        [&poster] { return poster.isPasteAccessGranted(); },
        [&poster](PasteChord chord, ClipboardWrite write, Completion done) {
            poster.postPasteKeystroke(pasteStroke(chord), std::move(write), std::move(done));
        },
        [&poster](int deleteCount, int leftArrowCount, PasteChord chord, ClipboardWrite write,
                  Completion done) {
            poster.postSnippetReplacement(deleteCount, leftArrowCount, pasteStroke(chord),
                                          std::move(write), std::move(done));
        },
        [&poster](ClipboardWrite write, Completion done) {
            poster.writeClipboard(std::move(write), std::move(done));
        });
    runner->setTypingHoldForPaste(
        {[&poster] { poster.holdTypingUntilPaste(); },
         [&poster](unsigned char keycode, bool down) {
             return poster.setAsideKeyTypedMeanwhile(keycode, down);
         },
         [&poster] { poster.endHoldWithoutPaste(); }});
    return runner;
}

void KeyEventPaster::holdTypingUntilPaste()
{
    if (m_typingHold.begin)
        m_typingHold.begin();
}

bool KeyEventPaster::setAsideKeyTypedMeanwhile(unsigned char keycode, bool down)
{
    return m_typingHold.setAside && m_typingHold.setAside(keycode, down);
}

void KeyEventPaster::endHoldWithoutPaste()
{
    if (m_typingHold.end)
        m_typingHold.end();
}

KeyEventPaster &KeyEventPaster::withDefaultPosters(KeyStrokePoster &poster, QObject &parent)
{
    // Handed over to the parent: from here on only the parent deletes it.
    KeyEventPaster *runner = withDefaultPosters(poster).release();
    runner->setParent(&parent);
    return *runner;
}

void KeyEventPaster::performPaste(ClipboardWrite write, Completion done)
{
    const Outcome before{m_error, m_state};
    begin();
    const PasteChord chord = m_lastPasteChord = pasteChord();
    write = forChord(chord, std::move(write));
    // A terminal that pastes with no chord known would take a posted Ctrl+V as a control
    // character: it gets the copy alone.
    if (hasNoPasteKey(chord)) {
        copyForTheUser(PasterMessages::windowPastesWithNoChord(), std::move(write), std::move(done),
                       before);
        return;
    }
    if (!m_pasteAccessCheck()) {
        refuse(PasterMessages::pasteAccessDenied(chord), std::move(write), std::move(done));
        return;
    }
    const auto notWritten = std::make_shared<bool>(true);
    m_pasteEventPoster(chord, watching(std::move(write), notWritten),
                       finishing(PasterMessages::pasteKeystrokeUnavailable(chord), std::move(done),
                                 notWritten, before));
}

void KeyEventPaster::replaceTypedKeyword(int deleteCount, int leftArrowCount, ClipboardWrite write,
                                         Completion done)
{
    const Outcome before{m_error, m_state};
    begin();
    const PasteChord chord = m_lastPasteChord = pasteChord();
    write = forChord(chord, std::move(write));
    if (!m_pasteAccessCheck()) {
        refuse(PasterMessages::replacementAccessDenied(), std::move(write), std::move(done));
        return;
    }
    // Erasing the keyword without pasting would only lose what the user typed.
    if (hasNoPasteKey(chord)) {
        copyForTheUser(PasterMessages::keywordNotReplaced(PasteChord::none), std::move(write),
                       std::move(done), before);
        return;
    }
    if (deleteCount <= 0 || leftArrowCount < 0) {
        refuse(PasterMessages::keywordNotReplaced(chord), std::move(write), std::move(done));
        return;
    }
    const auto notWritten = std::make_shared<bool>(true);
    m_snippetReplacementPoster(
        deleteCount, leftArrowCount, chord, watching(std::move(write), notWritten),
        finishing(PasterMessages::keywordNotReplaced(chord), std::move(done), notWritten, before));
}

KeyEventPaster::ClipboardWrite KeyEventPaster::watching(ClipboardWrite write,
                                                        std::shared_ptr<bool> notWritten)
{
    return [write = std::move(write), notWritten = std::move(notWritten)] {
        const bool written = !write || write();
        *notWritten = !written;
        return written;
    };
}

KeyEventPaster::ClipboardWrite KeyEventPaster::forChord(PasteChord chord,
                                                        ClipboardWrite write) const
{
    if (chord != PasteChord::shiftInsert || !m_primarySelectionOffer)
        return write;
    // What Shift+Insert pastes is the primary selection: the content goes there as well, and
    // without it nothing is posted (the key would paste whatever was selected last).
    return [write = std::move(write), offer = m_primarySelectionOffer] {
        return (!write || write()) && offer();
    };
}

bool KeyEventPaster::hasNoPasteKey(PasteChord chord) const
{
    return chord == PasteChord::none ||
           (chord == PasteChord::shiftInsert && !m_primarySelectionOffer);
}

void KeyEventPaster::copyForTheUser(const QString &message, ClipboardWrite write, Completion done,
                                    Outcome before)
{
    // Nothing failed: the window takes no paste key. The user hears of it at once, and the
    // text is not kept as the error, which the picker would show again over other windows.
    auto tell = [self = QPointer<KeyEventPaster>(this), message, done = std::move(done),
                 before = std::move(before)](bool copied) {
        if (self) {
            if (copied) {
                self->setState(State::complete());
                Q_EMIT self->copiedForTheUserToPaste(message);
            } else {
                // Content that could not be written: the caller reports its own failure.
                self->setError(before.error);
                self->setState(before.state);
            }
        }
        if (done)
            done(false);
    };
    if (write && m_clipboardWriter) {
        m_clipboardWriter(std::move(write), std::move(tell));
        return;
    }
    tell(!write || write());
}

bool KeyEventPaster::offerForChord(PasteChord chord) const
{
    if (chord != PasteChord::shiftInsert)
        return true;
    return m_primarySelectionOffer && m_primarySelectionOffer();
}

void KeyEventPaster::refuse(const QString &message, ClipboardWrite write, Completion done)
{
    reportFailure(message);
    // The text tells the user the content is on the clipboard: it goes there in its turn, and
    // the caller hears of the refusal once it is there, so it can tell a copy from a failure.
    if (write && m_clipboardWriter) {
        m_clipboardWriter(std::move(write), [done = std::move(done)](bool) {
            if (done)
                done(false);
        });
        return;
    }
    if (done)
        done(false);
}

PasteChord KeyEventPaster::pasteChord() const
{
    return m_pasteChordSource ? m_pasteChordSource() : PasteChord::ctrlV;
}

void KeyEventPaster::reportFailure(const QString &message)
{
    const KeyEventPasteError error = KeyEventPasteError::withMessage(message);
    setError(error);
    setState(State::failed(error));
}

void KeyEventPaster::begin()
{
    setError(std::nullopt);
    setState(State::running());
}

void KeyEventPaster::setError(std::optional<KeyEventPasteError> error)
{
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void KeyEventPaster::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

KeyEventPaster::Completion KeyEventPaster::finishing(const QString &failureMessage, Completion done,
                                                     std::shared_ptr<bool> notWritten,
                                                     Outcome before)
{
    // The poster may complete after the runner is gone; then only the caller hears of it.
    return [self = QPointer<KeyEventPaster>(this), failureMessage, done = std::move(done),
            notWritten = std::move(notWritten), before = std::move(before)](bool posted) {
        if (self) {
            // Content that was not written (it could not be, or the sequence stopped before
            // the write: the user typed on) was never pasted nor copied: the caller reports
            // its own failure, and the paster shows what it showed before.
            if (*notWritten) {
                self->setError(before.error);
                self->setState(before.state);
            } else if (posted)
                self->setState(State::complete());
            else
                self->reportFailure(failureMessage);
        }
        if (done)
            done(posted);
    };
}

} // namespace pellora
