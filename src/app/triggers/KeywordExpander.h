#pragma once

#include "app/triggers/TypedKeywordBuffer.h"

#include <QObject>
#include <functional>
#include <optional>

namespace pellora {

class AppleScriptRunner;
class Clock;
class FocusedElementReader;
class Pasteboard;
class PelloraAnalytics;
class RunningApplications;
class Scheduler;
class ViewModel;
struct RawInputEvent;
struct RunningApplication;

// Typed-keyword snippet expansion: follows the keys typed in other applications, and when a
// word that is a snippet's keyword ends with a space, tab or return, puts the expanded snippet
// on the clipboard and has the paster erase the word (and its ending), paste, and move the
// caret back to the snippet's cursor mark.
//
// The typed characters are kept only while they may become a keyword: nothing is kept while
// expansion is off or paste access is missing, while an application excluded from capture or
// Pellora itself is in front, or while the focused field is (or may be) a password field; the
// buffer is wiped on each of these, on a Ctrl or Super shortcut, on a click, whenever another
// application comes to the front and when keys go to another window. Main thread only.
class KeywordExpander final : public QObject {
public:
    static constexpr double replacementDelay = 0.03;

    struct Services {
        const Clock &clock;
        Scheduler &scheduler;
        RunningApplications &applications;
        FocusedElementReader &focusedElement;
        Pasteboard &pasteboard;
        AppleScriptRunner &paster;
        // May be null: no events are sent.
        PelloraAnalytics *analytics = nullptr;
        // Told where the replacement is pasted, just before it is, to choose the paste chord.
        std::function<void(const std::optional<RunningApplication> &destination)> choosePasteChord;
    };

    // Everything given must outlive the expander.
    KeywordExpander(ViewModel &viewModel, Services services, QObject *parent = nullptr);
    ~KeywordExpander() override;

    // A key or button event of the raw key monitor.
    void handleInputEvent(const RawInputEvent &event);
    // The keyboard focus may have moved (another application in front): forget the word.
    void focusChanged();
    // Forgets the word typed so far.
    void forgetTypedText();

    // For tests: how many characters are kept.
    qsizetype typedLength() const { return m_buffer.length(); }

private:
    void handleKeyPress(const RawInputEvent &event);
    bool isTypingPrivate();
    void expand(const TypedKeywordBuffer::EndedWord &word);

    ViewModel &m_viewModel;
    Services m_services;
    TypedKeywordBuffer m_buffer;
    // Whether the current field is private, judged at the first key typed after the focus
    // may have moved; none until then.
    std::optional<bool> m_typingIsPrivate;
    // The window the last key was typed in.
    quint64 m_focusWindow = 0;
};

// Whether the application is one whose copies are never stored or Pellora itself: nothing
// typed there is kept or expanded.
bool isPrivateApplication(const RunningApplication &application, const ViewModel &viewModel,
                          const RunningApplication &own);

} // namespace pellora
