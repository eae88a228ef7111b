#include "app/StatusIconState.h"

#include <algorithm>
#include <map>

namespace pellora {

namespace {

bool isDarkColor(const QColor &color)
{
    // Relative luminance of sRGB, close enough to tell a dark panel from a light one.
    return 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF() < 0.5;
}

QString withStateText(QStringView text)
{
    return StatusIconText::name.toString() + StatusIconText::separator.toString() + text.toString();
}

} // namespace

StatusIconState statusIconState(AutomaticPasteAvailability availability,
                                const ClipboardPrivacyStatus &privacyStatus,
                                const QString &privacyStatusText,
                                const std::optional<QString> &storageError)
{
    if (storageError)
        return {StatusIconBadge::attention, withStateText(*storageError)};
    switch (availability) {
    case AutomaticPasteAvailability::accessibilityRequired:
        return {StatusIconBadge::attention, withStateText(StatusIconText::accessibilityRequired)};
    case AutomaticPasteAvailability::restartRequired:
        return {StatusIconBadge::attention, withStateText(StatusIconText::restartRequired)};
    case AutomaticPasteAvailability::secureInputActive:
        return {StatusIconBadge::attention, withStateText(StatusIconText::secureInputActive)};
    case AutomaticPasteAvailability::ready:
        break;
    }
    if (privacyStatus.statusCase() == ClipboardPrivacyStatus::Case::active)
        return {StatusIconBadge::none, StatusIconText::name.toString()};
    return {StatusIconBadge::paused, withStateText(privacyStatusText)};
}

bool isDarkPanel(const std::optional<QColor> &trayBackground, const QString &iconThemeName,
                 const QColor &windowColor)
{
    if (trayBackground && trayBackground->isValid())
        return isDarkColor(*trayBackground);
    if (iconThemeName.contains(u"dark", Qt::CaseInsensitive))
        return true;
    if (iconThemeName.contains(u"light", Qt::CaseInsensitive))
        return false;
    return isDarkColor(windowColor);
}

std::optional<QColor> panelColorAround(const QImage &screenAroundIcon)
{
    const int width = screenAroundIcon.width();
    const int height = screenAroundIcon.height();
    if (width == 0 || height == 0)
        return std::nullopt;
    std::map<QRgb, int> counts;
    for (int x = 0; x < width; ++x) {
        ++counts[screenAroundIcon.pixel(x, 0)];
        ++counts[screenAroundIcon.pixel(x, height - 1)];
    }
    for (int y = 1; y < height - 1; ++y) {
        ++counts[screenAroundIcon.pixel(0, y)];
        ++counts[screenAroundIcon.pixel(width - 1, y)];
    }
    const auto commonest = std::ranges::max_element(
        counts, [](const auto &a, const auto &b) { return a.second < b.second; });
    return QColor::fromRgba(commonest->first);
}

} // namespace pellora
