#pragma once

#include <QStringView>

namespace pellora::updateWindowTexts {

// Every text of the updater's windows. "%1" stands for a version.
inline constexpr QStringView windowTitle = u"Software Update";

inline constexpr QStringView foundHeadline = u"A new version of Pellora is available!";
inline constexpr QStringView foundInformative =
    u"Pellora %1 is ready. Open its download page to get it.";
inline constexpr QStringView openDownloadPage = u"Open Download Page";
inline constexpr QStringView releaseNotes = u"Release Notes";
inline constexpr QStringView later = u"Later";

inline constexpr QStringView upToDateHeadline = u"You're up to date!";
inline constexpr QStringView upToDateInformative =
    u"Pellora %1 is currently the newest version available.";

inline constexpr QStringView errorHeadline = u"Update Error";

} // namespace pellora::updateWindowTexts
