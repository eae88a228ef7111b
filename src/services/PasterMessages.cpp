#include "services/PasterMessages.h"

namespace pellora {

namespace {

QString copiedTheItem(PasteChord chord)
{
    return QStringLiteral("Pellora copied the item \u2014 ") + pasteInstruction(chord) +
           QStringLiteral(". ");
}

} // namespace

QString PasterMessages::pasteAccessDenied(PasteChord chord)
{
    return copiedTheItem(chord) +
           QStringLiteral("Linux blocked automatic paste; enable Pellora in the desktop's "
                          "settings > Privacy & Security > Accessibility, then quit and reopen "
                          "Pellora.");
}

QString PasterMessages::pasteKeystrokeUnavailable(PasteChord chord)
{
    return copiedTheItem(chord) + QStringLiteral("The paste keystroke could not be created.");
}

QString PasterMessages::replacementAccessDenied()
{
    return QStringLiteral(
        "Pellora copied the expanded snippet, but Linux blocked text replacement. Enable "
        "Pellora in the desktop's settings > Privacy & Security > Accessibility, then quit "
        "and reopen Pellora.");
}

QString PasterMessages::keywordNotReplaced(PasteChord chord)
{
    const QString instruction = chord == PasteChord::none
                                    ? QStringLiteral("Paste it yourself.")
                                    : QStringLiteral("Press ") + pasteChordName(chord) +
                                          QStringLiteral(" to paste it manually.");
    return QStringLiteral("Pellora copied the expanded snippet, but the typed keyword could not "
                          "be replaced. ") +
           instruction;
}

QString PasterMessages::windowPastesWithNoChord()
{
    return copiedTheItem(PasteChord::none) +
           QStringLiteral("Pellora does not know which keys paste in this terminal, so it "
                          "does not type into it.");
}

} // namespace pellora
