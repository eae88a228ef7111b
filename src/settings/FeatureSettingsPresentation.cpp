#include "settings/FeatureSettingsPresentation.h"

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

} // namespace pellora
