#pragma once

#include "model/PrivacyModels.h"
#include "picker/AppPalette.h"
#include "platform/accessibilitybus/AccessibilityBus.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// Every fixed text of the General pane that the picker does not already show.
namespace generalSettingsTexts {
inline constexpr QStringView accessibilityMode = u"Accessibility Mode";
inline constexpr QStringView accessibilityModeExplanation =
    u"Uses standard Linux keyboard focus, persistent picker presentation, stronger selection "
    u"indicators, larger layouts, reduced motion and transparency, and screen reader "
    u"announcements. This interface preference is separate from the X11 session access "
    u"used for automatic pasting.";
inline constexpr QStringView accessibilityModeNote =
    u"Single-key picker shortcuts are replaced by Tab, Shift-Tab, arrow, and Return navigation "
    u"so focused controls remain operable.";
inline constexpr QStringView automaticPaste = u"Automatic Paste";
inline constexpr QStringView ready = u"Ready";
inline constexpr QStringView permissionRequired = u"Permission Required";
inline constexpr QStringView refreshingPermission = u"Refreshing Permission";
inline constexpr QStringView temporarilyBlocked = u"Temporarily Blocked";
inline constexpr QStringView accessibilityGrant = u"X11 Session Access";
inline constexpr QStringView allowed = u"Allowed";
inline constexpr QStringView notAllowed = u"Not Allowed";
inline constexpr QStringView keyboardEventPosting = u"Key Posting (XTest)";
inline constexpr QStringView available = u"Available";
inline constexpr QStringView blocked = u"Blocked";
inline constexpr QStringView accessibilityBus = u"Accessibility Bus";
inline constexpr QStringView on = u"On";
inline constexpr QStringView off = u"Off";
inline constexpr QStringView notInstalled = u"Not Installed";
inline constexpr QStringView secureInput = u"Secure Input";
inline constexpr QStringView activeInAnotherApp = u"Active in Another App";
inline constexpr QStringView monitoring = u"Monitoring";
inline constexpr QStringView active = u"Active";
inline constexpr QStringView paused = u"Paused";
inline constexpr QStringView secureInputGuidance =
    u"Secure Input turns off automatically when the other app leaves its protected field. "
    u"Pellora will check again in the background.";
inline constexpr QStringView grantGuidance =
    u"Automatic pasting needs an X11 session (or XWayland) whose server offers the XTEST "
    u"extension. Start Pellora in such a session; Pellora checks again after each copy, or "
    u"choose Check Again.";
inline constexpr QStringView checkAgain = u"Check Again";
inline constexpr QStringView launchAtLogin = u"Launch at Login";
inline constexpr QStringView appearance = u"Appearance";
inline constexpr QStringView system = u"System";
inline constexpr QStringView light = u"Light";
inline constexpr QStringView dark = u"Dark";
inline constexpr QStringView loginItem = u"Login Item";
inline constexpr QStringView lastError = u"Last Error";
} // namespace generalSettingsTexts

// One status row: title, value, the symbol's colour and the symbol.
struct StatusRowContent {
    QString title;
    QString value;
    const NamedColor *color = nullptr;
    QString symbolName;
    bool operator==(const StatusRowContent &) const = default;
};

// The "Accessibility Bus" row, which General and the onboarding guide's permission page show.
StatusRowContent accessibilityBusRow(AccessibilityBusState state);

// What the General pane shows for the current state.
struct GeneralSettingsState {
    PelloraPermissionSnapshot permissions;
    bool isMonitoringEnabled = false;
    bool accessibilityModeEnabled = false;
    std::optional<QString> launchAtLoginError;
    // The paster's last failure.
    std::optional<QString> lastPasteError;
    // None: not known, no row is shown.
    std::optional<AccessibilityBusState> accessibilityBus;
};

struct GeneralSettingsPresentation {
    enum class Guidance { none, secureInput, grant };

    bool showsAccessibilityModeNote = false;
    StatusRowContent automaticPaste;
    QString explanation;
    StatusRowContent accessibilityGrant;
    StatusRowContent keyboardEventPosting;
    std::optional<StatusRowContent> accessibilityBus;
    std::optional<StatusRowContent> secureInput;
    Guidance guidance = Guidance::none;
    QString guidanceText;
    // The action row under the grant guidance.
    bool showsAllowAccessibility = false;
    bool showsPermissionActions = false;
    // The lone "Check Again" under the Secure Input guidance.
    bool showsSecureInputCheckAgain = false;
    StatusRowContent monitoring;
    std::optional<QString> loginItemMessage;
    std::optional<QString> lastErrorMessage;
};

GeneralSettingsPresentation presentGeneralSettings(const GeneralSettingsState &state);

} // namespace pellora
