#pragma once

#include <QStringView>

namespace pellora::appUpdateTexts {

// Every text of the update controller that the user reads.

// Status titles.
inline constexpr QStringView updateAvailableTitle = u"Update available";
inline constexpr QStringView failedTitle = u"Update check failed";
inline constexpr QStringView idleTitle = u"Ready";
inline constexpr QStringView checkingTitle = u"Checking";
inline constexpr QStringView upToDateTitle = u"Up to date";

// Status details; the available version goes between the two parts of each pair.
inline constexpr QStringView availableDetailBefore = u"Version ";
inline constexpr QStringView availableDetailAfter = u" is available.";
inline constexpr QStringView preparingDetailBefore = u"Preparing version ";
inline constexpr QStringView preparingDetailAfter = u"...";
inline constexpr QStringView idleDetail = u"Updates are ready to check.";
inline constexpr QStringView checkingDetail = u"Checking for updates...";
inline constexpr QStringView upToDateDetail = u"Pellora is up to date.";
// A build without an update feed: the idle status says that there is nothing to check.
inline constexpr QStringView notConfiguredTitle = u"Not configured";
inline constexpr QStringView notConfiguredDetail =
    u"Update checks are not configured in this build.";

// The update button.
inline constexpr QStringView checkingButton = u"Checking...";
inline constexpr QStringView preparingButton = u"Preparing...";
inline constexpr QStringView checkButton = u"Check for Updates";

// Failures of a user-initiated check.
inline constexpr QStringView updaterBusy = u"The updater is busy. Try again in a moment.";
inline constexpr QStringView retriesExhausted =
    u"The update installer is not ready yet. Try again in a moment.";

// The alert of a build without an update feed.
inline constexpr QStringView feedNotConfiguredMessage = u"Update Feed Not Configured";
inline constexpr QStringView feedNotConfiguredInformative =
    u"Add Pellora's update feed address and public EdDSA key to the build configuration "
    u"before checking for updates.";
inline constexpr QStringView feedNotConfiguredButton = u"OK";

} // namespace pellora::appUpdateTexts
