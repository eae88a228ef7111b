#pragma once

#include <QStringView>

namespace pellora::updatePanelTexts {

// The update panel's own texts; the status texts come from the update controller.
inline constexpr QStringView updateToPrefix = u"Update to ";
inline constexpr QStringView downloadLink = u"Open Download Page";
inline constexpr QStringView refreshButton = u"Refresh";

// Symbols.
inline constexpr QStringView availableSymbol = u"arrow.down.circle.fill";
inline constexpr QStringView failedSymbol = u"exclamationmark.triangle.fill";
inline constexpr QStringView readySymbol = u"checkmark.circle.fill";
inline constexpr QStringView unavailableSymbol = u"exclamationmark.circle";
inline constexpr QStringView checkingSymbol = u"arrow.triangle.2.circlepath";
inline constexpr QStringView downloadSymbol = u"safari";
inline constexpr QStringView refreshSymbol = u"arrow.clockwise";

} // namespace pellora::updatePanelTexts
