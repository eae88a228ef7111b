#pragma once

#include "model/GlobalShortcut.h"
#include "platform/hotkeys/HotKeyCenter.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pellora {

// The shell's hot keys over a hot-key center: the open-picker shortcut (id 1, id 2 after the
// user changes it) and Paste Next (id 3), kept for the life of the process, and the swap of the
// open-picker shortcut, which registers the candidate before it releases the old one so that a
// failure leaves the old one working. Presses reach the handler by id. No hot key repeats: a
// held key's repeats are dropped here. Failures come back as the user's message. (The open
// picker has the keyboard focus and reads its own keys as ordinary key events: no grab takes
// them from other windows, nor from Pellora's own sheets and alerts.) Main thread only.
class ShellHotKeys {
public:
    using HotKeyId = HotKeyCenter::HotKeyId;
    static constexpr HotKeyId openPickerId = 1;
    static constexpr HotKeyId swappedOpenPickerId = 2;
    static constexpr HotKeyId pasteNextId = 3;
    static constexpr quint32 pasteNextKeyCode = VirtualKeyCode::v;
    static constexpr quint32 pasteNextModifiers =
        HotKeyModifier::control | HotKeyModifier::option | HotKeyModifier::command;

    // The result of a swap: the requested shortcut is now the one in force (to be saved), or
    // it was rejected with a message and the old one stays.
    struct SwapOutcome {
        bool saved = false;
        QString message; // when rejected
        bool operator==(const SwapOutcome &) const = default;
    };

    using IdHandler = std::function<void(HotKeyId)>;

    // The center must outlive this object; its press handler is taken over. Without a handler,
    // presses are kept until one is given (see setHandler).
    ShellHotKeys(HotKeyCenter &center, IdHandler handler = {});
    ShellHotKeys(const ShellHotKeys &) = delete;
    ShellHotKeys &operator=(const ShellHotKeys &) = delete;

    // Hands presses to the handler from now on; the presses kept while there was none go to it
    // first, in order. The keys are grabbed as the program starts, before there is a picker to
    // open: a press made meanwhile is not lost, nor typed into the window in front. An empty
    // handler keeps presses again.
    void setHandler(IdHandler handler);

    // Registers the shortcut as id 1; the message when it cannot be.
    std::optional<QString> registerOpenPicker(const GlobalShortcut &shortcut);
    std::optional<QString> registerPasteNext();
    bool hasOpenPickerHotKey() const { return m_openPicker.has_value(); }

    // Lets go of the open-picker shortcut while the user records a new one, so that pressing
    // the current combination reaches the recorder; resuming registers the shortcut in force
    // again (its message when it cannot be).
    void suspendOpenPicker();
    std::optional<QString> resumeOpenPicker(const GlobalShortcut &current);

    SwapOutcome applyRequestedGlobalShortcut(const GlobalShortcut &requested,
                                             const GlobalShortcut &current);

    // Releases everything (when the application quits).
    void releaseAll();

private:
    HotKeyCenter &m_center;
    IdHandler m_handler;
    std::vector<HotKeyId> m_keptPresses;
    std::optional<HotKeyCenter::HotKeyRef> m_openPicker;
    std::optional<HotKeyCenter::HotKeyRef> m_pasteNext;
    bool m_openPickerSuspended = false;
};

} // namespace pellora
