#include "settings/GeneralSettingsPresentation.h"

#include "picker/PickerTexts.h"

namespace pellora {

namespace {

namespace texts = generalSettingsTexts;

QString headline(AutomaticPasteAvailability availability)
{
    switch (availability) {
    case AutomaticPasteAvailability::ready:
        return texts::ready.toString();
    case AutomaticPasteAvailability::accessibilityRequired:
        return texts::permissionRequired.toString();
    case AutomaticPasteAvailability::restartRequired:
        return texts::refreshingPermission.toString();
    case AutomaticPasteAvailability::secureInputActive:
        return texts::temporarilyBlocked.toString();
    }
    return {};
}

QString explanation(AutomaticPasteAvailability availability)
{
    switch (availability) {
    case AutomaticPasteAvailability::ready:
        return pickerTexts::readyExplanation.toString();
    case AutomaticPasteAvailability::accessibilityRequired:
        return pickerTexts::accessibilityRequiredExplanation.toString();
    case AutomaticPasteAvailability::restartRequired:
        return pickerTexts::restartRequiredExplanation.toString();
    case AutomaticPasteAvailability::secureInputActive:
        return pickerTexts::secureInputExplanation.toString();
    }
    return {};
}

StatusRowContent row(QStringView title, QStringView value, const NamedColor &color,
                     QStringView symbol)
{
    return {title.toString(), value.toString(), &color, symbol.toString()};
}

} // namespace

StatusRowContent accessibilityBusRow(AccessibilityBusState state)
{
    if (state == AccessibilityBusState::on)
        return row(texts::accessibilityBus, texts::on, AppPalette::success(),
                   u"checkmark.circle.fill");
    return row(texts::accessibilityBus,
               state == AccessibilityBusState::notInstalled ? texts::notInstalled : texts::off,
               AppPalette::secondaryText(), u"exclamationmark.circle");
}

GeneralSettingsPresentation presentGeneralSettings(const GeneralSettingsState &state)
{
    const PelloraPermissionSnapshot &permissions = state.permissions;
    const AutomaticPasteAvailability availability = automaticPasteAvailability(permissions);
    const bool ready = availability == AutomaticPasteAvailability::ready;

    GeneralSettingsPresentation shown;
    shown.showsAccessibilityModeNote = state.accessibilityModeEnabled;
    shown.automaticPaste = {texts::automaticPaste.toString(), headline(availability),
                            ready ? &AppPalette::success() : &AppPalette::warning(),
                            ready ? u"checkmark.circle.fill"_qs
                                  : u"exclamationmark.triangle.fill"_qs};
    shown.explanation = explanation(availability);
    shown.accessibilityGrant = permissions.accessibilityTrusted
                                   ? row(texts::accessibilityGrant, texts::allowed,
                                         AppPalette::success(), u"checkmark.circle.fill")
                                   : row(texts::accessibilityGrant, texts::notAllowed,
                                         AppPalette::secondaryText(), u"exclamationmark.circle");
    shown.keyboardEventPosting =
        permissions.canPostKeyboardEvents
            ? row(texts::keyboardEventPosting, texts::available, AppPalette::success(),
                  u"checkmark.circle.fill")
            : row(texts::keyboardEventPosting, texts::blocked, AppPalette::secondaryText(),
                  u"keyboard.badge.exclamationmark");
    if (state.accessibilityBus)
        shown.accessibilityBus = accessibilityBusRow(*state.accessibilityBus);
    // The raw flag decides, whatever the availability says.
    if (permissions.secureInputEnabled)
        shown.secureInput =
            row(texts::secureInput, texts::activeInAnotherApp, AppPalette::warning(), u"lock.fill");
    switch (availability) {
    case AutomaticPasteAvailability::ready:
        break;
    case AutomaticPasteAvailability::secureInputActive:
        shown.guidance = GeneralSettingsPresentation::Guidance::secureInput;
        shown.guidanceText = texts::secureInputGuidance.toString();
        shown.showsSecureInputCheckAgain = true;
        break;
    case AutomaticPasteAvailability::accessibilityRequired:
    case AutomaticPasteAvailability::restartRequired:
        shown.guidance = GeneralSettingsPresentation::Guidance::grant;
        shown.guidanceText = texts::grantGuidance.toString();
        shown.showsPermissionActions = true;
        shown.showsAllowAccessibility =
            availability == AutomaticPasteAvailability::accessibilityRequired;
        break;
    }
    shown.monitoring =
        state.isMonitoringEnabled
            ? row(texts::monitoring, texts::active, AppPalette::success(), u"waveform.path.ecg")
            : row(texts::monitoring, texts::paused, AppPalette::accent(), u"pause.circle");
    shown.loginItemMessage = state.launchAtLoginError;
    shown.lastErrorMessage = state.lastPasteError;
    return shown;
}

} // namespace pellora
