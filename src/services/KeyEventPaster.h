#pragma once

#include "services/KeyEventPasteError.h"
#include "services/PasteChord.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace pellora {

class KeyStrokePoster;

// The one place where Pellora types into another application: it posts Command-V (Ctrl+V on
// X11) and snippet replacements as key events (it runs no scripts), and publishes the progress
// of the last operation and its failure text. The platform-facing steps come in as callbacks,
// so the logic runs unchanged over a recording keyboard. Main thread only.
class KeyEventPaster final : public QObject {
    Q_OBJECT

public:
    class State {
    public:
        enum class Kind { error, idle, running, complete };

        static State idle() { return State(Kind::idle); }
        static State running() { return State(Kind::running); }
        static State complete() { return State(Kind::complete); }
        static State failed(KeyEventPasteError error);

        Kind kind() const { return m_kind; }
        // The failure carried by an `error` state.
        const std::optional<KeyEventPasteError> &error() const { return m_error; }
        bool operator==(const State &other) const = default;

    private:
        explicit State(Kind kind)
            : m_kind(kind)
        {
        }
        Kind m_kind;
        std::optional<KeyEventPasteError> m_error;
    };

    using Completion = std::function<void(bool)>;
    // Puts the content to be pasted on the clipboard; false when it could not be written.
    using ClipboardWrite = std::function<bool()>;
    using AccessCheck = std::function<bool()>;
    // Each poster writes the clipboard and posts the strokes that paste it (with the chord,
    // never none) as one unit, which no other write of the program comes between.
    using PasteEventPoster = std::function<void(PasteChord, ClipboardWrite, Completion)>;
    using SnippetReplacementPoster = std::function<void(int deleteCount, int leftArrowCount,
                                                        PasteChord, ClipboardWrite, Completion)>;
    // The chord that pastes into the window in front now.
    using PasteChordSource = std::function<PasteChord()>;
    // Writes the clipboard in turn with the posters' units, posting nothing.
    using ClipboardWriter = std::function<void(ClipboardWrite, Completion)>;
    // Offers what was just put on the clipboard as the primary selection too; false when it
    // could not be.
    using PrimarySelectionOffer = std::function<bool()>;
    // Holds the user's typing for a paste about to be asked for from one of the program's own
    // windows, so that the keys typed from the choice on follow the pasted text (see
    // KeyStrokePoster::holdTypingUntilPaste).
    struct TypingHoldForPaste {
        std::function<void()> begin;
        // A key that reached the program's own window before the hold began; false when no
        // hold takes it.
        std::function<bool(unsigned char keycode, bool down)> setAside;
        // The paste will not come.
        std::function<void()> end;
    };

    KeyEventPaster(AccessCheck pasteAccessCheck, PasteEventPoster pasteEventPoster,
                   SnippetReplacementPoster snippetReplacementPoster,
                   ClipboardWriter clipboardWriter, QObject *parent = nullptr);
    // The runner the application uses: access check and posters of `poster`, which must
    // outlive it. The caller is its one owner.
    static std::unique_ptr<KeyEventPaster> withDefaultPosters(KeyStrokePoster &poster);
    // The same, owned by `parent` alone and deleted with it.
    static KeyEventPaster &withDefaultPosters(KeyStrokePoster &poster, QObject &parent);

    const std::optional<KeyEventPasteError> &error() const { return m_error; }
    const State &state() const { return m_state; }

    // Where each paste and replacement learns the chord of the window it types into; without
    // a source every window pastes with Ctrl+V.
    void setPasteChordSource(PasteChordSource source) { m_pasteChordSource = std::move(source); }
    // How a paste with Shift+Insert (which pastes the primary selection) offers its content
    // there; without one such a paste is refused as one with no chord is.
    void setPrimarySelectionOffer(PrimarySelectionOffer offer)
    {
        m_primarySelectionOffer = std::move(offer);
    }
    // Offers what the clipboard holds of ours where the chord pastes it from: the primary
    // selection for Shift+Insert. True when it is there (or nothing was needed).
    bool offerForChord(PasteChord chord) const;
    // The chord of the window in front now.
    PasteChord pasteChord() const;
    void setTypingHoldForPaste(TypingHoldForPaste hold) { m_typingHold = std::move(hold); }
    // Without a typing hold these do nothing, and setAsideKeyTypedMeanwhile() says false.
    void holdTypingUntilPaste();
    bool setAsideKeyTypedMeanwhile(unsigned char keycode, bool down);
    void endHoldWithoutPaste();
    // The chord the last paste or replacement was asked for with (none: it was only copied).
    PasteChord lastPasteChord() const { return m_lastPasteChord; }

    // Puts the content on the clipboard with `write` and posts the paste into the focused
    // window. Completes with true when the key strokes were posted. When the paste is refused
    // the content is still put on the clipboard, as the failure text tells the user. Into a
    // window where no paste key is known nothing is posted either: once the content is on the
    // clipboard, copiedForTheUserToPaste tells the user so, and no error is kept.
    void performPaste(ClipboardWrite write, Completion done = {});
    // Puts the expanded snippet on the clipboard with `write`, erases deleteCount characters
    // before the caret, pastes it and moves the caret leftArrowCount characters back.
    void replaceTypedKeyword(int deleteCount, int leftArrowCount, ClipboardWrite write,
                             Completion done = {});
    // Publishes a failure with the given text: first as `error`, then as the `error` state.
    void reportFailure(const QString &message);

Q_SIGNALS:
    // Emitted on every assignment, also of an equal value.
    void errorChanged();
    void stateChanged();
    // A paste or replacement went to a window where no key is known to paste: the content is
    // on the clipboard, and the message says what the user may do. It is for showing now,
    // once: the window in front later may be another.
    void copiedForTheUserToPaste(const QString &message);

private:
    void begin();
    void setError(std::optional<KeyEventPasteError> error);
    void setState(State state);
    struct Outcome {
        std::optional<KeyEventPasteError> error;
        State state;
    };
    static ClipboardWrite watching(ClipboardWrite write, std::shared_ptr<bool> notWritten);
    // The write, followed by the offer the chord needs.
    ClipboardWrite forChord(PasteChord chord, ClipboardWrite write) const;
    Completion finishing(const QString &failureMessage, Completion done,
                         std::shared_ptr<bool> notWritten, Outcome before);
    void refuse(const QString &message, ClipboardWrite write, Completion done);
    void copyForTheUser(const QString &message, ClipboardWrite write, Completion done,
                        Outcome before);
    bool hasNoPasteKey(PasteChord chord) const;

    std::optional<KeyEventPasteError> m_error;
    AccessCheck m_pasteAccessCheck;
    PasteEventPoster m_pasteEventPoster;
    SnippetReplacementPoster m_snippetReplacementPoster;
    ClipboardWriter m_clipboardWriter;
    PasteChordSource m_pasteChordSource;
    PrimarySelectionOffer m_primarySelectionOffer;
    TypingHoldForPaste m_typingHold;
    PasteChord m_lastPasteChord = PasteChord::ctrlV;
    State m_state = State::idle();
};

} // namespace pellora
