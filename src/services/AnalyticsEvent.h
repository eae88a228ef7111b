#pragma once

#include <QString>
#include <array>
#include <optional>

namespace pellora {

// The names of every usage-analytics event, in their fixed order.
enum class AnalyticsEvent {
    appLifecycle,
    pickerSession,
    clipboardCapture,
    clipboardAction,
    searchUsed,
    historyAction,
    privacyAction,
    settingChanged,
    onboardingCompleted,
    ocrAnalysis,
    pasteQueueAction,
    snippetAction,
    backupAction,
    cloudSyncAction,
    permissionAction,
    shortcutAction,
    appIntent,
    updateAction,
    errorOccurred,
};

inline constexpr std::size_t analyticsEventCount = 19;

// Every event in declaration order.
const std::array<AnalyticsEvent, analyticsEventCount> &allAnalyticsEvents();
// The event's name as sent ("app_lifecycle" ...).
QString analyticsEventName(AnalyticsEvent event);
std::optional<AnalyticsEvent> analyticsEventFromName(QStringView name);

} // namespace pellora
