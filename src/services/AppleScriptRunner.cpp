#include "services/AppleScriptRunner.h"

#include "services/KeyStrokePoster.h"
#include "services/PasterMessages.h"

#include <QPointer>

namespace pellora {

AppleScriptRunner::State AppleScriptRunner::State::failed(AppleScriptExecutionError error)
{
    State state(Kind::error);
    state.m_error = std::move(error);
    return state;
}

AppleScriptRunner::AppleScriptRunner(AccessCheck pasteAccessCheck,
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

std::unique_ptr<AppleScriptRunner> AppleScriptRunner::withDefaultPosters(KeyStrokePoster &poster)
{
    return std::make_unique<AppleScriptRunner>(
        [&poster] { return poster.isPasteAccessGranted(); },
        [&poster](ClipboardWrite write, Completion done) {
            poster.postPasteKeystroke(std::move(write), std::move(done));
        },
        [&poster](int deleteCount, int leftArrowCount, ClipboardWrite write, Completion done) {
            poster.postSnippetReplacement(deleteCount, leftArrowCount, std::move(write),
                                          std::move(done));
        },
        [&poster](ClipboardWrite write, Completion done) {
            poster.writeClipboard(std::move(write), std::move(done));
        });
}

AppleScriptRunner &AppleScriptRunner::withDefaultPosters(KeyStrokePoster &poster, QObject &parent)
{
    // Handed over to the parent: from here on only the parent deletes it.
    AppleScriptRunner *runner = withDefaultPosters(poster).release();
    runner->setParent(&parent);
    return *runner;
}

void AppleScriptRunner::performPaste(ClipboardWrite write, Completion done)
{
    begin();
    if (!m_pasteAccessCheck()) {
        refuse(PasterMessages::pasteAccessDenied(), std::move(write), std::move(done));
        return;
    }
    m_pasteEventPoster(std::move(write),
                       finishing(PasterMessages::pasteKeystrokeUnavailable(), std::move(done)));
}

void AppleScriptRunner::replaceTypedKeyword(int deleteCount, int leftArrowCount,
                                            ClipboardWrite write, Completion done)
{
    begin();
    if (!m_pasteAccessCheck()) {
        refuse(PasterMessages::replacementAccessDenied(), std::move(write), std::move(done));
        return;
    }
    if (deleteCount <= 0 || leftArrowCount < 0) {
        refuse(PasterMessages::keywordNotReplaced(), std::move(write), std::move(done));
        return;
    }
    m_snippetReplacementPoster(deleteCount, leftArrowCount, std::move(write),
                               finishing(PasterMessages::keywordNotReplaced(), std::move(done)));
}

void AppleScriptRunner::refuse(const QString &message, ClipboardWrite write, Completion done)
{
    // The text tells the user the content is on the clipboard: it goes there in its turn.
    if (write && m_clipboardWriter)
        m_clipboardWriter(std::move(write), {});
    reportFailure(message);
    if (done)
        done(false);
}

void AppleScriptRunner::reportFailure(const QString &message)
{
    const AppleScriptExecutionError error = AppleScriptExecutionError::withMessage(message);
    setError(error);
    setState(State::failed(error));
}

void AppleScriptRunner::begin()
{
    setError(std::nullopt);
    setState(State::running());
}

void AppleScriptRunner::setError(std::optional<AppleScriptExecutionError> error)
{
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void AppleScriptRunner::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

AppleScriptRunner::Completion AppleScriptRunner::finishing(const QString &failureMessage,
                                                           Completion done)
{
    // The poster may complete after the runner is gone; then only the caller hears of it.
    return [self = QPointer<AppleScriptRunner>(this), failureMessage,
            done = std::move(done)](bool posted) {
        if (self) {
            if (posted)
                self->setState(State::complete());
            else
                self->reportFailure(failureMessage);
        }
        if (done)
            done(posted);
    };
}

} // namespace pellora
