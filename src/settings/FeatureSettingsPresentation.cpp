#include "settings/FeatureSettingsPresentation.h"

#include <algorithm>

namespace pellora {

const QList<RecognitionModeChoice> &recognitionModeChoices()
{
    static const QList<RecognitionModeChoice> choices{
        {OCRRecognitionMode::fast, QStringLiteral("Fast")},
        {OCRRecognitionMode::accurate, QStringLiteral("Accurate")},
    };
    return choices;
}

bool showsSnippetPermissionWarning(bool snippetExpansionEnabled,
                                   const PelloraPermissionSnapshot &permissions)
{
    return snippetExpansionEnabled &&
           !(permissions.accessibilityTrusted && permissions.canPostKeyboardEvents);
}

std::optional<AccessibilityBusNotice> accessibilityBusNotice(bool snippetExpansionEnabled,
                                                             AccessibilityBusState bus,
                                                             QStringView currentDesktop)
{
    namespace Texts = FeatureSettingsTexts;
    if (!snippetExpansionEnabled || bus == AccessibilityBusState::on)
        return std::nullopt;
    const QList<QStringView> desktops = currentDesktop.split(u':');
    const bool gnome = std::any_of(desktops.cbegin(), desktops.cend(), [](QStringView desktop) {
        return desktop.compare(u"GNOME", Qt::CaseInsensitive) == 0;
    });
    const QStringView text = bus == AccessibilityBusState::notInstalled
                                 ? Texts::accessibilityBusNotInstalled
                                 : Texts::accessibilityBusOff;
    const QStringView command =
        gnome ? Texts::gnomeAccessibilityBusCommand : Texts::accessibilityBusCommand;
    return AccessibilityBusNotice{text.toString(), command.toString()};
}

} // namespace pellora
