#include "viewmodel/ViewModel.h"

#include "platform/defaults/DefaultsStore.h"
#include "platform/json/Json.h"
#include "services/PelloraAnalytics.h"

namespace pellora {

namespace {

QVariantMap shortcutAction(const QString &action)
{
    return {{u"action"_qs, action}};
}

} // namespace

void ViewModel::requestGlobalShortcut(const GlobalShortcut &shortcut)
{
    if (std::optional<QString> message =
            shortcutValidationMessage(shortcut.keyCode, shortcut.modifiers)) {
        setGlobalShortcutError(std::move(message));
        sendEvent(AnalyticsEvent::shortcutAction, shortcutAction(u"validation_failed"_qs));
        return;
    }
    setRequestedGlobalShortcut(shortcut);
    sendEvent(AnalyticsEvent::shortcutAction, shortcutAction(u"requested"_qs));
}

void ViewModel::saveGlobalShortcut(const GlobalShortcut &shortcut)
{
    setGlobalShortcut(shortcut);
    setRequestedGlobalShortcut(std::nullopt);
    setGlobalShortcutError(std::nullopt);
    try {
        m_defaults.setBytes(m_userDefaultsKeys.globalShortcut, json::writeJson(toJson(shortcut)));
    } catch (const std::exception &) {
        // A shortcut always encodes; should it not, the stored one stays.
    }
    sendEvent(AnalyticsEvent::shortcutAction, shortcutAction(u"changed"_qs));
}

void ViewModel::rejectRequestedGlobalShortcut(const GlobalShortcut &shortcut,
                                              const QString &message)
{
    if (m_requestedGlobalShortcut == shortcut)
        setRequestedGlobalShortcut(std::nullopt);
    setGlobalShortcutError(message);
    sendEvent(AnalyticsEvent::shortcutAction, shortcutAction(u"registration_failed"_qs));
}

void ViewModel::reportGlobalShortcutFailure(const QString &message)
{
    setGlobalShortcutError(message);
    sendEvent(AnalyticsEvent::shortcutAction, shortcutAction(u"registration_failed"_qs));
}

void ViewModel::reportQueueShortcutFailure(const QString &message)
{
    setQueueShortcutError(message);
    sendEvent(AnalyticsEvent::shortcutAction, shortcutAction(u"queue_registration_failed"_qs));
}

} // namespace pellora
