#pragma once

#include "model/GlobalShortcut.h"
#include "platform/keyboard/QtKeyPress.h"

#include <Qt>
#include <functional>
#include <optional>

namespace pellora {

class ViewModel;

// A key press as Qt reports it: the key, the held modifiers and the desktop's own key symbol
// (the X keysym; 0 where the platform gives none).
struct RecordedKeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 nativeKeySym = 0;
};

// The press in the stored encoding: Ctrl is Command, Alt is Option, Super is Control, Shift is
// Shift; the key as its virtual key code and the characters it types without modifiers. None
// for a key that no virtual key code names.
std::optional<ShortcutKeyEvent> shortcutKeyEvent(const RecordedKeyPress &press);

// What the recorder of the global shortcut does with key presses while it listens: Escape only
// stops it; a combination with a modifier and a labelled key is requested from the view model
// and ends recording; any other key reports why it cannot be used and keeps listening; a
// modifier pressed alone is ignored. While it listens, the application's global picker shortcut
// is released (through handOff), so that the current combination reaches the recorder too.
class ShortcutRecorder {
public:
    enum class Outcome { notRecording, ignored, stopped, requested, keptRecording };

    // handOff: told true when listening starts and false when it ends; may be empty.
    ShortcutRecorder(ViewModel &viewModel, std::function<void(bool recording)> handOff);
    ~ShortcutRecorder();
    ShortcutRecorder(const ShortcutRecorder &) = delete;
    ShortcutRecorder &operator=(const ShortcutRecorder &) = delete;

    bool isRecording() const { return m_isRecording; }
    // Starts listening, ending a recording in progress first.
    void start();
    void stop();
    Outcome handleKeyPress(const RecordedKeyPress &press);

private:
    ViewModel &m_viewModel;
    std::function<void(bool)> m_handOff;
    bool m_isRecording = false;
};

} // namespace pellora
