#include "app/HotKeyMessages.h"

#include "model/GlobalShortcut.h"

namespace pellora {

namespace {

QString withStatus(QStringView before, int status, QStringView after)
{
    return before.toString() + QString::number(status) + after.toString();
}

} // namespace

QString hotKeyRegistrationMessage(quint32 modifiers, const QString &keyLabel, int status)
{
    const GlobalShortcut shortcut{0, modifiers, keyLabel};
    return shortcut.displayString() +
           withStatus(HotKeyText::registrationFailed, status, HotKeyText::registrationAdvice);
}

QString pasteNextRegistrationMessage(int status)
{
    return withStatus(HotKeyText::pasteNextFailed, status, HotKeyText::pasteNextAdvice);
}

QString hotKeyHandlerMessage(int status)
{
    return withStatus(HotKeyText::handlerFailed, status, HotKeyText::handlerAdvice);
}

QString shortcutSwapReleaseMessage(int previousStatus, int candidateStatus)
{
    QString message = withStatus(HotKeyText::previousNotReleased, previousStatus,
                                 HotKeyText::previousNotReleasedEnd);
    if (candidateStatus != 0)
        message += withStatus(HotKeyText::candidateNotReleased, candidateStatus,
                              HotKeyText::candidateNotReleasedEnd);
    return message;
}

} // namespace pellora
