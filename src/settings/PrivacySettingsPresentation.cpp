#include "settings/PrivacySettingsPresentation.h"

#include "picker/AppPalette.h"

namespace pellora {

PrivacyStatusAppearance privacyStatusAppearance(ClipboardPrivacyStatus::Case status)
{
    if (status == ClipboardPrivacyStatus::Case::active)
        return {&AppPalette::success(), QStringLiteral("checkmark.shield.fill")};
    return {&AppPalette::warning(), QStringLiteral("pause.circle.fill")};
}

bool resumeIsEnabled(ClipboardPrivacyStatus::Case status)
{
    return status != ClipboardPrivacyStatus::Case::active;
}

QString ignoreNextCopyTitle(const std::optional<Date> &ignoreNextCopyDeadline)
{
    return (ignoreNextCopyDeadline ? PrivacySettingsTexts::cancelIgnoreNextCopy
                                   : PrivacySettingsTexts::ignoreNextCopy)
        .toString();
}

const QList<PauseMenuEntry> &pauseMenuEntries()
{
    static const QList<PauseMenuEntry> entries{
        {CapturePauseChoice::fifteenMinutes, QStringLiteral("Pause for 15 Minutes")},
        {CapturePauseChoice::oneHour, QStringLiteral("Pause for One Hour")},
        {CapturePauseChoice::indefinitely, QStringLiteral("Pause Indefinitely")},
    };
    return entries;
}

const QList<ClearHistoryMenuEntry> &clearHistoryMenuEntries()
{
    static const QList<ClearHistoryMenuEntry> entries{
        {HistoryClearRange::lastFiveMinutes, QStringLiteral("Last 5 Minutes")},
        {HistoryClearRange::lastFifteenMinutes, QStringLiteral("Last 15 Minutes")},
        {HistoryClearRange::lastSixtyMinutes, QStringLiteral("Last 60 Minutes")},
    };
    return entries;
}

} // namespace pellora
