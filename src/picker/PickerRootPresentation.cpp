#include "picker/PickerRootPresentation.h"

#include "picker/PickerTexts.h"

namespace pellora {

int pickerMainColumnWidth(bool accessibilityMode)
{
    return accessibilityMode ? 480 : 400;
}

int pickerPreviewWidth(bool accessibilityMode)
{
    return accessibilityMode ? 380 : 340;
}

int pickerHeight(bool accessibilityMode)
{
    return accessibilityMode ? 520 : 430;
}

QSize pickerRootSize(bool accessibilityMode, bool previewPresented)
{
    const int main = pickerMainColumnWidth(accessibilityMode);
    const int width = previewPresented ? main + 1 + pickerPreviewWidth(accessibilityMode) : main;
    return {width, pickerHeight(accessibilityMode)};
}

ExitStep exitStep(bool previewPresented, bool actionMenuPresented, const QString &searchQuery)
{
    if (previewPresented)
        return ExitStep::closePreview;
    if (actionMenuPresented)
        return ExitStep::closeActionMenu;
    if (!searchQuery.isEmpty())
        return ExitStep::clearSearch;
    return ExitStep::dismiss;
}

QString resultCountText(qsizetype count)
{
    if (count == 1)
        return pickerTexts::oneResult.toString();
    return pickerTexts::manyResults.toString().arg(count);
}

QString spokenErrorText(const QString &message)
{
    return pickerTexts::errorPrefix.toString() + message;
}

} // namespace pellora
