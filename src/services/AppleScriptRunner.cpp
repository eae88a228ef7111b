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
                                     QObject *parent)
    : QObject(parent)
    , m_pasteAccessCheck(std::move(pasteAccessCheck))
    , m_pasteEventPoster(std::move(pasteEventPoster))
    , m_snippetReplacementPoster(std::move(snippetReplacementPoster))
{
}

std::unique_ptr<AppleScriptRunner> AppleScriptRunner::withDefaultPosters(KeyStrokePoster &poster,
                                                                         QObject *parent)
{
    return std::make_unique<AppleScriptRunner>(
        [&poster] { return poster.isPasteAccessGranted(); },
        [&poster](Completion done) { poster.postPasteKeystroke(std::move(done)); },
        [&poster](int deleteCount, int leftArrowCount, Completion done) {
            poster.postSnippetReplacement(deleteCount, leftArrowCount, std::move(done));
        },
        parent);
}

void AppleScriptRunner::performPaste(Completion done)
{
    begin();
    if (!m_pasteAccessCheck()) {
        reportFailure(PasterMessages::pasteAccessDenied());
        if (done)
            done(false);
        return;
    }
    m_pasteEventPoster(finishing(PasterMessages::pasteKeystrokeUnavailable(), std::move(done)));
}

void AppleScriptRunner::replaceTypedKeyword(int deleteCount, int leftArrowCount, Completion done)
{
    begin();
    std::optional<QString> refusal;
    if (!m_pasteAccessCheck())
        refusal = PasterMessages::replacementAccessDenied();
    else if (deleteCount <= 0 || leftArrowCount < 0)
        refusal = PasterMessages::keywordNotReplaced();
    if (refusal) {
        reportFailure(*refusal);
        if (done)
            done(false);
        return;
    }
    m_snippetReplacementPoster(deleteCount, leftArrowCount,
                               finishing(PasterMessages::keywordNotReplaced(), std::move(done)));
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
