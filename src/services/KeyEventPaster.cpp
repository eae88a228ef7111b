#include "services/KeyEventPaster.h"

#include "services/KeyStrokePoster.h"
#include "services/PasterMessages.h"

#include <QPointer>

#include <memory>

namespace pellora {

namespace {

// Command is Ctrl on X11.
EventFlags chordFlags(PasteChord chord)
{
    return chord == PasteChord::ctrlShiftV ? EventFlag::command | EventFlag::shift
                                           : EventFlags(EventFlag::command);
}

} // namespace

KeyEventPaster::State KeyEventPaster::State::failed(KeyEventPasteError error)
{
    State state(Kind::error);
    state.m_error = std::move(error);
    return state;
}

KeyEventPaster::KeyEventPaster(AccessCheck pasteAccessCheck,
                                     PasteEventPoster pasteEventPoster,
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
    return std::make_unique<KeyEventPaster>(
        [&poster] { return poster.isPasteAccessGranted(); },
        [&poster](PasteChord chord, ClipboardWrite write, Completion done) {
            poster.postPasteKeystroke(chordFlags(chord), std::move(write), std::move(done));
        },
        [&poster](int deleteCount, int leftArrowCount, PasteChord chord, ClipboardWrite write,
                  Completion done) {
            poster.postSnippetReplacement(deleteCount, leftArrowCount, chordFlags(chord),
                                          std::move(write), std::move(done));
        },
        [&poster](ClipboardWrite write, Completion done) {
            poster.writeClipboard(std::move(write), std::move(done));
        });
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
    // A terminal that pastes with neither chord would take a posted Ctrl+V as a control
    // character: it gets the copy alone.
    if (chord == PasteChord::none) {
        refuse(PasterMessages::windowPastesWithNoChord(), std::move(write), std::move(done));
        return;
    }
    if (!m_pasteAccessCheck()) {
        refuse(PasterMessages::pasteAccessDenied(chord), std::move(write), std::move(done));
        return;
    }
    const auto writeFailed = std::make_shared<bool>(false);
    m_pasteEventPoster(chord, watching(std::move(write), writeFailed),
                       finishing(PasterMessages::pasteKeystrokeUnavailable(chord), std::move(done),
                                 writeFailed, before));
}

void KeyEventPaster::replaceTypedKeyword(int deleteCount, int leftArrowCount,
                                            ClipboardWrite write, Completion done)
{
    const Outcome before{m_error, m_state};
    begin();
    const PasteChord chord = m_lastPasteChord = pasteChord();
    if (!m_pasteAccessCheck()) {
        refuse(PasterMessages::replacementAccessDenied(), std::move(write), std::move(done));
        return;
    }
    // Erasing the keyword without pasting would only lose what the user typed.
    if (deleteCount <= 0 || leftArrowCount < 0 || chord == PasteChord::none) {
        refuse(PasterMessages::keywordNotReplaced(chord), std::move(write), std::move(done));
        return;
    }
    const auto writeFailed = std::make_shared<bool>(false);
    m_snippetReplacementPoster(
        deleteCount, leftArrowCount, chord, watching(std::move(write), writeFailed),
        finishing(PasterMessages::keywordNotReplaced(chord), std::move(done), writeFailed, before));
}

KeyEventPaster::ClipboardWrite KeyEventPaster::watching(ClipboardWrite write,
                                                              std::shared_ptr<bool> failed)
{
    return [write = std::move(write), failed = std::move(failed)] {
        const bool written = !write || write();
        *failed = !written;
        return written;
    };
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

KeyEventPaster::Completion KeyEventPaster::finishing(const QString &failureMessage,
                                                           Completion done,
                                                           std::shared_ptr<bool> writeFailed,
                                                           Outcome before)
{
    // The poster may complete after the runner is gone; then only the caller hears of it.
    return [self = QPointer<KeyEventPaster>(this), failureMessage, done = std::move(done),
            writeFailed = std::move(writeFailed), before = std::move(before)](bool posted) {
        if (self) {
            // Content that could not be written was never pasted nor copied: the caller
            // reports its own failure, and the paster shows what it showed before.
            if (*writeFailed) {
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
