#pragma once

#include <QStringView>

namespace pellora {

// The texts of the privacy controls and of capture, in one place so tests can check them.
namespace PrivacyTexts {

inline constexpr QStringView monitoringActive = u"Clipboard monitoring is active";
inline constexpr QStringView monitoringOff = u"Clipboard monitoring is off";
inline constexpr QStringView monitoringPaused = u"Clipboard monitoring is paused";
// Followed by the end time in the locale's short time format.
inline constexpr QStringView pausedUntilPrefix = u"Paused until ";
// A chosen file that is no readable desktop entry.
inline constexpr QStringView invalidApplication = u"Choose a valid Linux application.";
// Followed by the reason.
inline constexpr QStringView exclusionsSaveFailedPrefix =
    u"Could not save application exclusions: ";
// The source of a copy whose application names itself nowhere.
inline constexpr QStringView unknownApplication = u"Unknown Application";
// The reason of the storage error when a copy arrives and there is no history store.
inline constexpr QStringView historyStoreUnavailable = u"The history store is unavailable.";

} // namespace PrivacyTexts

} // namespace pellora
