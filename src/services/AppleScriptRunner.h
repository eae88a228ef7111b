#pragma once

#include "services/AppleScriptExecutionError.h"

#include <QObject>
#include <functional>
#include <optional>

namespace pellora {

class KeyStrokePoster;

// The one place where Pellora types into another application: it posts Command-V (Ctrl+V on
// X11) and snippet replacements as key events (it runs no scripts), and publishes the progress
// of the last operation and its failure text. The platform-facing steps come in as callbacks,
// so the logic runs unchanged over a recording keyboard. Main thread only.
class AppleScriptRunner final : public QObject {
    Q_OBJECT

public:
    class State {
    public:
        enum class Kind { error, idle, running, complete };

        static State idle() { return State(Kind::idle); }
        static State running() { return State(Kind::running); }
        static State complete() { return State(Kind::complete); }
        static State failed(AppleScriptExecutionError error);

        Kind kind() const { return m_kind; }
        // The failure carried by an `error` state.
        const std::optional<AppleScriptExecutionError> &error() const { return m_error; }
        bool operator==(const State &other) const = default;

    private:
        explicit State(Kind kind)
            : m_kind(kind)
        {
        }
        Kind m_kind;
        std::optional<AppleScriptExecutionError> m_error;
    };

    using Completion = std::function<void(bool)>;
    using AccessCheck = std::function<bool()>;
    using PasteEventPoster = std::function<void(Completion)>;
    using SnippetReplacementPoster =
        std::function<void(int deleteCount, int leftArrowCount, Completion)>;

    AppleScriptRunner(AccessCheck pasteAccessCheck, PasteEventPoster pasteEventPoster,
                      SnippetReplacementPoster snippetReplacementPoster, QObject *parent = nullptr);
    // The runner the application uses: access check and posters of `poster`, which must
    // outlive it.
    static std::unique_ptr<AppleScriptRunner> withDefaultPosters(KeyStrokePoster &poster,
                                                                 QObject *parent = nullptr);

    const std::optional<AppleScriptExecutionError> &error() const { return m_error; }
    const State &state() const { return m_state; }

    // Posts the paste into the focused window; the content is on the clipboard already.
    // Completes with true when the key strokes were posted.
    void performPaste(Completion done = {});
    // Erases deleteCount characters before the caret, pastes the expanded snippet (already on
    // the clipboard) and moves the caret leftArrowCount characters back.
    void replaceTypedKeyword(int deleteCount, int leftArrowCount, Completion done = {});
    // Publishes a failure with the given text: first as `error`, then as the `error` state.
    void reportFailure(const QString &message);

Q_SIGNALS:
    // Emitted on every assignment, also of an equal value.
    void errorChanged();
    void stateChanged();

private:
    void begin();
    void setError(std::optional<AppleScriptExecutionError> error);
    void setState(State state);
    Completion finishing(const QString &failureMessage, Completion done);

    std::optional<AppleScriptExecutionError> m_error;
    AccessCheck m_pasteAccessCheck;
    PasteEventPoster m_pasteEventPoster;
    SnippetReplacementPoster m_snippetReplacementPoster;
    State m_state = State::idle();
};

} // namespace pellora
