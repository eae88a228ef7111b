#pragma once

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
} // namespace LaunchNoticeText

// Shows a problem found at start-up without stopping the application: a balloon of the tray
// icon when a tray shows it, else a small window of its own (returned, so tests can look at
// it; it deletes itself when closed). The text also goes to the standard error stream.
QWidget *showLaunchNotice(const QString &message, QSystemTrayIcon *tray);

} // namespace pellora
