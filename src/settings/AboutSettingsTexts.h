#pragma once

#include <QStringView>

namespace pellora::aboutSettingsTexts {

// Every text of the About pane; the update texts come from the update controller and the
// update panel.
inline constexpr QStringView productName = u"Pellora";
inline constexpr QStringView versionPrefix = u"Version ";
inline constexpr QStringView buildSeparator = u" · Build ";
inline constexpr QStringView websiteTitle = u"Website";
inline constexpr QStringView developerTitle = u"Developer";
inline constexpr QStringView privacyGuideButton = u"Review Privacy & Permission Guide";

// What a build without a version or build number shows.
inline constexpr QStringView fallbackVersion = u"1.0";
inline constexpr QStringView fallbackBuild = u"1";

// Fixed values of the build: the product's and the maker's web hosts, and the download path on
// the product's host.
inline constexpr QStringView productHost = u"pellora.app";
inline constexpr QStringView makerHost = u"qen.dev";
inline constexpr QStringView downloadPath = u"/downloads/";

} // namespace pellora::aboutSettingsTexts
