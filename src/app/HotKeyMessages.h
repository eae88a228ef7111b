#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace pellora {

// The texts the hot keys report, in one place so tests can check them. Keys are named the
// Linux way; error numbers are written as signed decimal integers.
namespace HotKeyText {
inline constexpr QStringView registrationFailed = u" could not be registered (error ";
inline constexpr QStringView registrationAdvice =
    u"). It may be reserved by Linux or another app. Try Alt+Super+V, Ctrl+Super+V, or another "
    u"shortcut.";
inline constexpr QStringView pasteNextFailed =
    u"Paste Next (Ctrl+Alt+Super+V) could not be registered (error ";
inline constexpr QStringView pasteNextAdvice = u"). Another app may own it.";
inline constexpr QStringView handlerFailed =
    u"Pellora could not install its keyboard handler (error ";
inline constexpr QStringView handlerAdvice = u"). The tray icon remains available.";
inline constexpr QStringView previousNotReleased =
    u"The previous shortcut could not be released (error ";
inline constexpr QStringView previousNotReleasedEnd = u"). No setting was changed.";
inline constexpr QStringView candidateNotReleased =
    u" The candidate shortcut also could not be released (error ";
inline constexpr QStringView candidateNotReleasedEnd = u").";
} // namespace HotKeyText

// "Super+V could not be registered (error 10). It may be reserved by Linux or another app.
// Try Alt+Super+V, Ctrl+Super+V, or another shortcut."
QString hotKeyRegistrationMessage(quint32 modifiers, const QString &keyLabel, int status);
// "Paste Next (Ctrl+Alt+Super+V) could not be registered (error 10). Another app may own it."
QString pasteNextRegistrationMessage(int status);
// The hot keys could not be set up at all (no X server): the tray icon still opens the picker.
QString hotKeyHandlerMessage(int status);
// A shortcut swap whose old hot key could not be released; the candidate's release status is
// added when that failed too.
QString shortcutSwapReleaseMessage(int previousStatus, int candidateStatus);

} // namespace pellora
