#pragma once

#include "automation/bus/AutomationTexts.h"

#include <QString>

class QSystemTrayIcon;
class QWidget;

namespace pellora {

// The texts of problems found while Pellora starts that are not the history's own (those come
// from the view model), in one place.
namespace LaunchNoticeText {
inline const QString sessionBusUnavailable = QStringLiteral(
    "The session bus is not available, so another copy of Pellora cannot be detected and "
    "scripts cannot reach Pellora through D-Bus or pellora --intent. Clipboard history keeps "
    "working.");
inline const QString busNameOfAnotherUser =
    automationTexts::textOf(automationClientTexts::nameHeldByAnotherUser) +
    QStringLiteral(", so scripts and a second start cannot reach this copy. Clipboard history "
                   "keeps working.");
inline const QString anotherCopyNotAnswering = QStringLiteral(
    "Another copy of Pellora is running but does not answer, so this copy ends. If it stays "
    "unresponsive, end it and start Pellora again.");
// Said on the standard error stream by a start without a display, which then ends.
inline const QString needsGraphicalSession = QStringLiteral(
    "Pellora needs a graphical session: no X display is set (DISPLAY), so it does not start. "
    "Start it in your desktop session; to let the session bus start it for scripts, give the "
    "bus the session's display with dbus-update-activation-environment DISPLAY XAUTHORITY.");
// %1: the settings store's refusal, which names the settings folder or file and its owner.
inline const QString settingsOfAnotherUser = QStringLiteral(
    "%1 Pellora did not start, so that it neither runs with that user's settings nor puts its "
    "default limits on your clipboard history. Move the settings aside or remove them, then "
    "start Pellora again.");
// %1: the history folder.
inline const QString historyInUse = QStringLiteral(
    "Another copy of Pellora is already using the clipboard history in %1, so this copy ends.");
// %1: seconds. Said on the standard error stream when the program's end did not finish in
// time: every change was on disk already, only the history's tidying is left undone.
inline const QString endTookTooLong = QStringLiteral(
    "Pellora did not finish ending within %1 seconds and stopped there. Every clipboard history "
    "change was already saved; the history is tidied up when Pellora next starts.");
} // namespace LaunchNoticeText

// Shows a problem found at start-up, or what the user must do after a paste that did not go
// through, without stopping the application or taking the keyboard from the window in front:
// a balloon of the tray icon when a tray shows it, else a small window of its own (returned,
// so tests can look at it; it deletes itself when closed). The text also goes to the standard
// error stream.
QWidget *showNotice(const QString &message, QSystemTrayIcon *tray);
// Shows why Pellora does not start, in a window of its own, and returns once the user has
// closed it (or the program is asked to end). The text also goes to the standard error stream.
void showRefusalToStart(const QString &message);

} // namespace pellora
