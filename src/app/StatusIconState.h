#pragma once

#include "app/PelloraStatusIconRenderer.h"
#include "model/PrivacyModels.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// The texts of the status icon, in one place so tests can check them.
namespace StatusIconText {
inline constexpr QStringView name = u"Pellora";
// Between the name and the state text: a space, an em dash and a space.
inline constexpr QStringView separator = u" \u2014 ";
inline constexpr QStringView accessibilityRequired = u"Allow Automatic Pasting";
inline constexpr QStringView restartRequired = u"Checking Key Posting";
inline constexpr QStringView secureInputActive = u"Keyboard Input Is Protected";
inline constexpr QStringView clipSaved = u"Clip saved";
} // namespace StatusIconText

// What the resting icon shows: its badge, and the text of its tooltip (also its accessible
// value).
struct StatusIconState {
    StatusIconBadge badge = StatusIconBadge::none;
    QString tooltip;
    bool operator==(const StatusIconState &) const = default;
};

// The state for the present automatic-paste availability and capture status. A history that
// cannot be saved (`storageError`, the reason) comes first, as every copy is lost meanwhile;
// then a paste that is not ready; then the capture status, whose line `privacyStatusText` is
// the view model's ("Clipboard monitoring is paused"...).
StatusIconState statusIconState(AutomaticPasteAvailability availability,
                                const ClipboardPrivacyStatus &privacyStatus,
                                const QString &privacyStatusText,
                                const std::optional<QString> &storageError = std::nullopt);

// Whether the icon should be drawn for a dark panel. The tray's own background decides when
// it can be seen; otherwise the icon theme's name when it says dark or light (as
// "Adwaita-dark" or "breeze-dark" do); otherwise the brightness of the desktop's window colour.
bool isDarkPanel(const std::optional<QColor> &trayBackground, const QString &iconThemeName,
                 const QColor &windowColor);

// The panel's colour in a picture of the screen where the tray icon sits, taken while the icon
// is blank or taken around it: the commonest colour of the picture's outermost pixels, which
// a drawn icon leaves uncovered as well. None for an empty picture.
std::optional<QColor> panelColorAround(const QImage &screenAroundIcon);

} // namespace pellora
