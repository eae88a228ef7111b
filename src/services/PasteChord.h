#pragma once

#include <QString>

namespace pellora {

// The keys that paste into the window in front: Ctrl+V in most applications, Ctrl+Shift+V in
// the terminal emulators that take Ctrl+V as a control character, Shift+Insert in those that
// paste only the primary selection by keyboard (xterm, urxvt: what is pasted there is offered
// as that selection too), and none in the terminals not known to paste with any of these (they
// only get a copy, and are told so).
enum class PasteChord { ctrlV, ctrlShiftV, shiftInsert, none };

// The chord's keys as texts name them: "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert"; empty for
// none.
QString pasteChordName(PasteChord chord);

// What a text tells the user to do with a copy: "press Ctrl+V to paste", "press Ctrl+Shift+V
// to paste", or "paste it yourself" where no chord pastes.
QString pasteInstruction(PasteChord chord);

} // namespace pellora
