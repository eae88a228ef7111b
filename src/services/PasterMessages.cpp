#include "services/PasterMessages.h"

namespace pellora {

QString PasterMessages::pasteAccessDenied()
{
    return QStringLiteral(
        "Pellora copied the item \u2014 press Ctrl+V to paste. Linux blocked automatic paste; "
        "enable Pellora in the desktop's settings > Privacy & Security > Accessibility, "
        "then quit and reopen Pellora.");
}

QString PasterMessages::pasteKeystrokeUnavailable()
{
    return QStringLiteral("Pellora copied the item \u2014 press Ctrl+V to paste. The paste "
                          "keystroke could not be created.");
}

QString PasterMessages::replacementAccessDenied()
{
    return QStringLiteral(
        "Pellora copied the expanded snippet, but Linux blocked text replacement. Enable "
        "Pellora in the desktop's settings > Privacy & Security > Accessibility, then quit "
        "and reopen Pellora.");
}

QString PasterMessages::keywordNotReplaced()
{
    return QStringLiteral("Pellora copied the expanded snippet, but the typed keyword could not "
                          "be replaced. Press Ctrl+V to paste it manually.");
}

} // namespace pellora
