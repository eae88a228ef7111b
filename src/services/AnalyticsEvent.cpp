#include "services/AnalyticsEvent.h"

namespace pellora {

namespace {

constexpr std::array<const char *, analyticsEventCount> names{
    "app_lifecycle",        "picker_session",    "clipboard_capture",  "clipboard_action",
    "search_used",          "history_action",    "privacy_action",     "setting_changed",
    "onboarding_completed", "ocr_analysis",      "paste_queue_action", "snippet_action",
    "backup_action",        "cloud_sync_action", "permission_action",  "shortcut_action",
    "app_intent",           "update_action",     "error_occurred"};

} // namespace

const std::array<AnalyticsEvent, analyticsEventCount> &allAnalyticsEvents()
{
    static const auto events = [] {
        std::array<AnalyticsEvent, analyticsEventCount> all{};
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = AnalyticsEvent(i);
        return all;
    }();
    return events;
}

QString analyticsEventName(AnalyticsEvent event)
{
    return QString::fromLatin1(names.at(std::size_t(event)));
}

std::optional<AnalyticsEvent> analyticsEventFromName(QStringView name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i]))
            return AnalyticsEvent(i);
    }
    return std::nullopt;
}

} // namespace pellora
