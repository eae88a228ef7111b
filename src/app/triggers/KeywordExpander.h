#pragma once

#include "app/triggers/TypedKeywordBuffer.h"
#include "model/ClipboardItem.h"
#include "model/Snippets.h"
#include "platform/workspace/RunningApplication.h"

#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <optional>

namespace pellora {

class KeyEventPaster;
class Clock;
class FocusedElementReader;
class KeyMonitor;
class Pasteboard;
class PelloraAnalytics;
class RunningApplications;
class Scheduler;
class ViewModel;
struct RawInputEvent;

// Typed-keyword snippet expansion: follows the keys typed in other applications, and when a
// word that is a snippet's keyword ends with a space, tab or return, puts the expanded snippet
// on the clipboard and has the paster erase the word (and its ending), paste, and move the
// caret back to the snippet's cursor mark. The erasing and the paste happen only while the
// keyboard is still where the word was typed (the same window, no click, no focus move heard
// of) and no key at all reached the window since the word ended: the erasing would take the
// keys the user typed on with. Otherwise nothing happens at all, and the clipboard keeps what
// it held. The replacement goes out as soon as the word has ended; keys typed on from the
// paster's hold on wait until the window has taken the snippet, and follow it.
//
// The clipboard is read only for a snippet that shows it, off the main thread and for at most
// clipboardReadLimit (a hung owner never holds the program up; the snippet then shows no
// clipboard text), and never when the copy is marked as a password manager's.
//
// The typed characters are kept only while they may become a keyword: nothing is kept while
// expansion is off or paste access is missing, while an application excluded from capture or
// Pellora itself is in front, or while the focused field is (or may be) a password field; the
// buffer is wiped on each of these, on a Ctrl or Super shortcut, on a click, whenever another
// application comes to the front and when keys go to another window. Whether the field is a
// password field is asked again after every shortcut, every key that moves rather than types
// and every focus move heard of, and (where it was judged private) after every word. The
// accessibility service that tells is other programs, so it is never waited for: the keys
// typed while its answer is on its way are kept until it comes (and wiped should it say the
// field is private), and an ended word is asked about again and replaced only once the answer
// says, within the reader's limit, that its field is not a password field. Keys typed in
// Pellora's own windows are never a keyword's, and its windows are never asked about. Main
// thread only.
class KeywordExpander final : public QObject {
public:
    static constexpr double clipboardReadLimit = 1.0;
    // The most clipboard text a snippet takes in.
    static constexpr std::int64_t maximumClipboardBytes = 8 * 1024 * 1024;

    struct Services {
        const Clock &clock;
        Scheduler &scheduler;
        RunningApplications &applications;
        FocusedElementReader &focusedElement;
        Pasteboard &pasteboard;
        KeyEventPaster &paster;
        // May be null: no events are sent.
        PelloraAnalytics *analytics = nullptr;
        // The monitor whose events the expander is handed; asked for the events still on
        // their way just before a replacement is typed. May be null.
        KeyMonitor *keys = nullptr;
    };

    // Everything given must outlive the expander.
    KeywordExpander(ViewModel &viewModel, Services services, QObject *parent = nullptr);
    // Waits for a clipboard read in progress, after telling it to give up.
    ~KeywordExpander() override;

    // A key or button event of the raw key monitor.
    void handleInputEvent(const RawInputEvent &event);
    // The keyboard focus may have moved (another application in front): forget the word.
    void focusChanged();
    // Forgets the word typed so far.
    void forgetTypedText();

    // For tests: how many characters are kept, and whether a clipboard read is under way.
    qsizetype typedLength() const { return m_buffer.length(); }
    bool isReadingClipboard() const { return m_pendingReads > 0; }

private:
    // Where a word was typed: what must still hold for its replacement to be typed.
    struct TypingPlace {
        quint64 keyPresses = 0;
        quint64 focusGeneration = 0;
        std::optional<RunningApplication> frontmost;
    };

    void handleKeyPress(const RawInputEvent &event);
    // Whether the field typed in is private; none while the accessibility service is asked.
    std::optional<bool> isTypingPrivate();
    void askWhetherFieldIsPrivate();
    void forgetFieldJudgement();
    // Whether the read that just answered found the focus in another field than the read
    // that answered before it. Called once for each answer, in the order they come.
    bool focusMovedSincePreviousAnswer();
    // Asks whether the field is private, then expands where the word was typed.
    void expand(const TypedKeywordBuffer::EndedWord &word, const QString &ending);
    void expandAt(const ClipboardItem &item, int deleteCount, Date now, const TypingPlace &place);
    TypingPlace currentPlace();
    bool isStillAt(const TypingPlace &place);
    // The same, after the key presses on their way have been handed over.
    bool isStillAtAfterCatchingUp(const TypingPlace &place);
    // Calls done on the main thread with the clipboard's text (none when it holds none, is
    // marked secret or does not answer within clipboardReadLimit).
    void readClipboardText(std::function<void(std::optional<QString>)> done);
    void replace(const ClipboardItem &item, const SnippetExpansion &expansion, int deleteCount,
                 const TypingPlace &place);

    ViewModel &m_viewModel;
    Services m_services;
    TypedKeywordBuffer m_buffer;
    // Whether the current field is private, judged at the first key typed after the focus
    // may have moved; none until then.
    std::optional<bool> m_typingIsPrivate;
    // The accessibility service is being asked whether it is; answers to questions older than
    // m_fieldQuestion are about a field the keyboard has left.
    bool m_askingField = false;
    quint64 m_fieldQuestion = 0;
    // The reader's count of focus moves when its previous answer came.
    quint64 m_focusMovesAnswered = 0;
    // Every key press handed over, of any window: one after a word ended stops its replacement.
    quint64 m_keyPresses = 0;
    // The window the last key was typed in.
    quint64 m_focusWindow = 0;
    // Goes up whenever the keyboard may have left the place where the last word was typed.
    quint64 m_focusGeneration = 0;
    int m_pendingReads = 0;
    QThreadPool m_clipboardReader;
};

// Whether the application is one whose copies are never stored or Pellora itself: nothing
// typed there is kept or expanded.
bool isPrivateApplication(const RunningApplication &application, const ViewModel &viewModel,
                          const RunningApplication &own);

} // namespace pellora
