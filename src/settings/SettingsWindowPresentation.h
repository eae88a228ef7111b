#pragma once

#include "picker/AppPalette.h"
#include "services/AppUpdateController.h"
#include "viewmodel/PelloraAppearance.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace pellora {

// The window's sizes: it never gets smaller than the minimum in either mode; it opens at the
// ideal size, larger in accessibility mode.
QSize minimumSettingsWindowSize();
QSize idealSettingsWindowSize(bool accessibilityModeEnabled);

// Where the window's frame opens: where it was last in this session while that still lies on
// the screen, else centred on the screen (its free area) that holds the pointer.
QPoint settingsWindowOrigin(QSize frameSize, QRect screenArea, std::optional<QPoint> last);

// The scheme the window is drawn in for an appearance; none: the desktop's.
std::optional<ColorScheme> preferredColorScheme(PelloraAppearance appearance);

// How one sidebar row looks, selected or not.
struct SidebarRowLook {
    const NamedColor *symbolColor;
    const NamedColor *titleColor; // nullptr: the primary text colour
    QFont::Weight titleWeight;
    double backgroundOpacity; // of the accent colour; 0: no background
    bool showsSelectionMark;
    QString accessibleValue;
};
SidebarRowLook sidebarRowLook(bool selected);

// The sidebar's bottom row: a button to the update while one is available, else a dot and the
// update checker's status title.
struct UpdateRowState {
    bool isUpdateButton;
    QString text;
    QString symbolName;      // the button's symbol; empty for the status line
    const NamedColor *color; // the button's text and symbol, or the status dot
};
// statusTitle: the checker's title for the status.
UpdateRowState updateRowState(const AppUpdateController::UpdateStatus &status,
                              const QString &statusTitle, bool feedConfigured = true);
// The row while the application has no update checker.
UpdateRowState updateRowWithoutChecker();

} // namespace pellora
