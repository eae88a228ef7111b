#include "app/PopoverPlacement.h"

#include "picker/PickerRootPresentation.h"

#include <algorithm>

namespace pellora {

QSize popoverContentSize(bool accessibilityMode, bool previewShown)
{
    return pickerRootSize(accessibilityMode, previewShown);
}

QPoint popoverOrigin(QSize size, const std::optional<QRect> &trayIconGeometry, QPoint pointer,
                     const QRect &availableScreen)
{
    constexpr int gap = 4;
    QPoint origin;
    if (trayIconGeometry && trayIconGeometry->isValid() && !trayIconGeometry->isEmpty()) {
        const QRect icon = *trayIconGeometry;
        origin.setX(icon.center().x() - size.width() / 2);
        const bool panelAtBottom = icon.center().y() > availableScreen.center().y();
        origin.setY(panelAtBottom ? icon.top() - gap - size.height() : icon.bottom() + 1 + gap);
    } else {
        origin = pointer;
    }
    return keptOnScreen(origin, size, availableScreen);
}

QPoint keptOnScreen(QPoint origin, QSize size, const QRect &availableScreen)
{
    if (!availableScreen.isValid())
        return origin;
    return {std::clamp(origin.x(), availableScreen.left(),
                       std::max(availableScreen.left(), availableScreen.right() + 1 - size.width())),
            std::clamp(origin.y(), availableScreen.top(),
                       std::max(availableScreen.top(),
                                availableScreen.bottom() + 1 - size.height()))};
}

} // namespace pellora
