#include "settings/SettingsWindowPresentation.h"

#include "services/AppUpdateTexts.h"

#include <algorithm>

namespace pellora {

QSize minimumSettingsWindowSize()
{
    return {720, 460};
}

QSize idealSettingsWindowSize(bool accessibilityModeEnabled)
{
    return accessibilityModeEnabled ? QSize(840, 560) : minimumSettingsWindowSize();
}

QPoint settingsWindowOrigin(QSize frameSize, QRect screenArea, std::optional<QPoint> last)
{
    if (last && screenArea.contains(QRect(*last, frameSize).center()))
        return *last;
    const QRect centred(QPoint(), frameSize);
    QPoint origin = screenArea.center() - centred.center();
    // A window larger than the screen keeps its title bar reachable.
    origin.setX(std::max(origin.x(), screenArea.left()));
    origin.setY(std::max(origin.y(), screenArea.top()));
    return origin;
}

std::optional<ColorScheme> preferredColorScheme(PelloraAppearance appearance)
{
    switch (appearance) {
    case PelloraAppearance::light:
        return ColorScheme::light;
    case PelloraAppearance::dark:
        return ColorScheme::dark;
    case PelloraAppearance::system:
        break;
    }
    return std::nullopt;
}

SidebarRowLook sidebarRowLook(bool selected)
{
    if (selected)
        return {&AppPalette::accent(),     nullptr, QFont::Medium, 0.055, true,
                QStringLiteral("Selected")};
    return {&AppPalette::secondaryText(),
            &AppPalette::secondaryText(),
            QFont::Normal,
            0.0,
            false,
            QString()};
}

UpdateRowState updateRowState(const AppUpdateController::UpdateStatus &status,
                              const QString &statusTitle, bool feedConfigured)
{
    using Kind = AppUpdateController::UpdateStatus::Kind;
    switch (status.kind()) {
    case Kind::available:
        return {true, QStringLiteral("Update ") + status.text(),
                QStringLiteral("arrow.down.circle.fill"), &AppPalette::accent()};
    case Kind::failed:
        // A failed check is a state that needs attention: the dot says so, not "ready".
        return {false, statusTitle, QString(), &AppPalette::warning()};
    case Kind::idle:
        // Nothing to check in a build without a feed: not a green "ready".
        if (!feedConfigured)
            return {false, statusTitle, QString(), &AppPalette::secondaryText()};
        break;
    case Kind::checking:
    case Kind::upToDate:
        break;
    }
    return {false, statusTitle, QString(), &AppPalette::success()};
}

UpdateRowState updateRowWithoutChecker()
{
    return {false, appUpdateTexts::idleTitle.toString(), QString(), &AppPalette::success()};
}

} // namespace pellora
