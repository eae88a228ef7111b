#pragma once

#include "services/PasteChord.h"

#include <QString>

namespace pellora {

// Every text the key-event paster shows, in one place so tests can hold them to the letter.
// Each copy is said with the chord that pastes it where the user is.
struct PasterMessages {
    static QString pasteAccessDenied(PasteChord chord = PasteChord::ctrlV);
    static QString pasteKeystrokeUnavailable(PasteChord chord = PasteChord::ctrlV);
    static QString replacementAccessDenied();
    static QString keywordNotReplaced(PasteChord chord = PasteChord::ctrlV);
    // A terminal not known to paste with Ctrl+V, Ctrl+Shift+V or Shift+Insert is in front.
    static QString windowPastesWithNoChord();
};

} // namespace pellora
