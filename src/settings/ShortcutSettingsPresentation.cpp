#include "settings/ShortcutSettingsPresentation.h"

#include <algorithm>
#include <cmath>

namespace pellora {

int holdDelay::sliderPosition(double seconds)
{
    const long position = std::lround(seconds / step);
    return int(std::clamp<long>(position, minimumPosition, maximumPosition));
}

double holdDelay::seconds(int sliderPosition)
{
    // Whole hundredths, so that a position stores 0.35 rather than 0.35000000000000003.
    return std::round(sliderPosition * step * 100.0) / 100.0;
}

QString holdDelayLabel(double seconds, const QLocale &locale)
{
    return locale.toString(seconds, 'f', 2) + QStringLiteral("s");
}

QString recorderTitle(bool isRecording, const GlobalShortcut &shortcut)
{
    if (isRecording)
        return shortcutSettingsTexts::pressShortcut.toString();
    return shortcut.displayString();
}

QString visibleMenuItemsLabel(qint64 count)
{
    return shortcutSettingsTexts::visibleMenuItems.toString().arg(count);
}

int holdTriggerIndex(HoldTriggerKey key)
{
    const auto found = std::find_if(holdTriggerChoices.begin(), holdTriggerChoices.end(),
                                    [key](const HoldTriggerChoice &c) { return c.key == key; });
    return int(found - holdTriggerChoices.begin());
}

} // namespace pellora
