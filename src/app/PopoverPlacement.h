#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace pellora {

// The popover's size in logical pixels: 400 × 430 (741 × 430 with the preview), 480 × 520 in
// accessibility mode (861 × 520 with the preview).
QSize popoverContentSize(bool accessibilityMode, bool previewShown);

// Where the popover's top-left corner goes: centred under the tray icon (above it when the
// panel is at the bottom of the screen), or at the pointer when there is no tray icon or it
// gives no geometry; always kept inside the screen's available area.
QPoint popoverOrigin(QSize size, const std::optional<QRect> &trayIconGeometry, QPoint pointer,
                     const QRect &availableScreen);

// The top-left corner nearest to origin at which a window of the size lies inside the screen's
// available area (an invalid area leaves origin as it is).
QPoint keptOnScreen(QPoint origin, QSize size, const QRect &availableScreen);

} // namespace pellora
