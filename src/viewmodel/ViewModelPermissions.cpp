#include "viewmodel/ViewModel.h"

#include "platform/loginitem/LoginItem.h"
#include "services/PelloraAnalytics.h"

namespace pellora {

void ViewModel::refreshPermissions(bool prompt, bool retry)
{
    if (prompt)
        m_permissionRequestHandler();
    const PelloraPermissionSnapshot read = m_permissionSnapshotProvider();
    // Assigned on every call, so observers hear of it even when nothing changed.
    setPermissionSnapshot(resolvedPermissionSnapshot(read, retry));
}

// The desktop's report of the right to post key events can stay negative until the program
// restarts, even after it was granted: the answer of the one request made during the current
// grant stands in for it.
PelloraPermissionSnapshot
ViewModel::resolvedPermissionSnapshot(const PelloraPermissionSnapshot &read, bool retry)
{
    if (!read.accessibilityTrusted) {
        m_didRequestPostEventAccessForCurrentGrant = false;
        m_didConfirmPostEventAccessForCurrentGrant = false;
        return {false, read.canPostKeyboardEvents, read.secureInputEnabled};
    }
    if (read.canPostKeyboardEvents) {
        m_didRequestPostEventAccessForCurrentGrant = true;
        m_didConfirmPostEventAccessForCurrentGrant = true;
        return {true, true, read.secureInputEnabled};
    }
    if (retry) {
        m_didRequestPostEventAccessForCurrentGrant = false;
        m_didConfirmPostEventAccessForCurrentGrant = false;
    }
    if (m_didRequestPostEventAccessForCurrentGrant)
        return {true, m_didConfirmPostEventAccessForCurrentGrant, read.secureInputEnabled};
    m_didRequestPostEventAccessForCurrentGrant = true;
    m_didConfirmPostEventAccessForCurrentGrant = m_postEventAccessRequestHandler();
    // The request flag is set now, so the second reading asks nothing more.
    return resolvedPermissionSnapshot(m_permissionSnapshotProvider(), false);
}

AutomaticPasteAvailability ViewModel::automaticPasteAvailability() const
{
    return pellora::automaticPasteAvailability(m_permissionSnapshot);
}

void ViewModel::setLaunchAtLogin(bool enabled)
{
    LoginItem &loginItem = m_environment.loginItem;
    std::optional<QString> failure;
    try {
        const bool registered = loginItem.status() == LoginItemStatus::enabled;
        if (enabled && !registered)
            loginItem.registerItem();
        else if (!enabled && registered)
            loginItem.unregisterItem();
    } catch (const std::exception &error) {
        failure = describeError(error);
    }
    const bool succeeded = !failure;
    setLaunchAtLoginError(std::move(failure));
    setLaunchAtLoginEnabled(loginItem.status() == LoginItemStatus::enabled);
    sendEvent(AnalyticsEvent::settingChanged,
              {{u"setting"_qs, u"launch_at_login"_qs},
               {u"enabled"_qs, enabled},
               {u"result"_qs, succeeded ? u"success"_qs : u"failed"_qs}});
}

void ViewModel::openAccessibilitySettings()
{
    // X11 lets any client of the session post key events: there is no permission pane to
    // open, so the request is only reported.
    sendEvent(AnalyticsEvent::permissionAction,
              {{u"action"_qs, u"accessibility_settings_opened"_qs}});
}

} // namespace pellora
