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
           QStringLiteral("Automatic paste posts keys through the X server's XTEST extension, "
                          "which this session does not offer; start Pellora in an X11 session "
                          "(or XWayland).");
}

QString PasterMessages::pasteKeystrokeUnavailable(PasteChord chord)
{
    return copiedTheItem(chord) + QStringLiteral("The paste keystroke could not be created.");
}

QString PasterMessages::replacementAccessDenied()
{
    return QStringLiteral(
        "Pellora copied the expanded snippet, but text replacement posts keys through the X "
        "server's XTEST extension, which this session does not offer; start Pellora in an X11 "
        "session (or XWayland).");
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
