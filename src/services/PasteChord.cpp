#include "services/PasteChord.h"

namespace pellora {

QString pasteChordName(PasteChord chord)
{
    switch (chord) {
    case PasteChord::ctrlV:
        return QStringLiteral("Ctrl+V");
    case PasteChord::ctrlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    case PasteChord::shiftInsert:
        return QStringLiteral("Shift+Insert");
    case PasteChord::none:
        break;
    }
    return {};
}

QString pasteInstruction(PasteChord chord)
{
    if (chord == PasteChord::none)
        return QStringLiteral("paste it yourself");
    return QStringLiteral("press ") + pasteChordName(chord) + QStringLiteral(" to paste");
}

} // namespace pellora
