#pragma once

#include "services/PasteChord.h"

#include <QString>

namespace pellora {

// Every text the view model speaks after a paste, copy or item action, in one place so tests
// can hold them to the letter. Key names are the Linux desktop's.
struct ActionAnnouncements {
    static QString pastedTransformedText();
    // After a copy that could not be pasted for the user; the chord is the one that pastes
    // where the user is.
    static QString copiedTransformedText(PasteChord chord = PasteChord::ctrlV);
    static QString pasted(const QString &title);
    static QString copiedPressToPaste(const QString &title, PasteChord chord = PasteChord::ctrlV);
    static QString copied(const QString &title);
    static QString copyFailed(const QString &reason);
    // The reason a failed copy gives when none was published.
    static QString itemNotRestored();
    static QString pinned(const QString &title);
    static QString unpinned(const QString &title);
    // After saving the edit sheet; title: the item's title before the save.
    static QString editsSaved(const QString &title);
};

} // namespace pellora
