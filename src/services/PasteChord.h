#pragma once

#include <QString>

namespace pellora {

// The keys that paste the clipboard into the window in front: Ctrl+V in most applications,
// Ctrl+Shift+V in the terminal emulators that take Ctrl+V as a control character, and none in
// the terminals that paste the clipboard with neither (they only get a copy, and are told so).
enum class PasteChord { ctrlV, ctrlShiftV, none };

// The chord's keys as texts name them: "Ctrl+V", "Ctrl+Shift+V"; empty for none.
QString pasteChordName(PasteChord chord);

// What a text tells the user to do with a copy: "press Ctrl+V to paste", "press Ctrl+Shift+V
// to paste", or "paste it yourself" where no chord pastes.
QString pasteInstruction(PasteChord chord);

} // namespace pellora
