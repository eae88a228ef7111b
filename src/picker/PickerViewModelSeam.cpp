#include "picker/PickerViewModelSeam.h"

#include "picker/PickerTexts.h"
#include "viewmodel/ViewModel.h"

#include <QLocale>

namespace pellora::pickerViewModel {

QList<ClipboardItem> pinnedVisibleClips(const ViewModel &viewModel)
{
    return viewModel.pinnedVisibleClips();
}

QList<ClipboardItem> unpinnedVisibleClips(const ViewModel &viewModel)
{
    return viewModel.unpinnedVisibleClips();
}

std::optional<int> shortcutNumber(const ViewModel &viewModel, const QUuid &id)
{
    return viewModel.shortcutNumber(id);
}

QList<ClipboardSourceApplication> sourceApplications(const ViewModel &viewModel)
{
    return viewModel.sourceApplications();
}

void resetFilters(ViewModel &viewModel)
{
    viewModel.resetFilters();
}

AutomaticPasteAvailability automaticPasteAvailability(const ViewModel &viewModel)
{
    return viewModel.automaticPasteAvailability();
}

ClipboardPrivacyStatus privacyStatus(const ViewModel &viewModel, Date now)
{
    if (!viewModel.isMonitoringEnabled())
        return ClipboardPrivacyStatus::monitoringDisabled();
    if (viewModel.isPausedIndefinitely())
        return ClipboardPrivacyStatus::pausedIndefinitely();
    const std::optional<Date> &until = viewModel.pauseUntil();
    if (until && *until > now)
        return ClipboardPrivacyStatus::pausedUntil(*until);
    return ClipboardPrivacyStatus::active();
}

QString privacyStatusText(const ClipboardPrivacyStatus &status)
{
    switch (status.statusCase()) {
    case ClipboardPrivacyStatus::Case::active:
        return pickerTexts::monitoringActive.toString();
    case ClipboardPrivacyStatus::Case::monitoringDisabled:
        return pickerTexts::monitoringOff.toString();
    case ClipboardPrivacyStatus::Case::pausedIndefinitely:
        return pickerTexts::monitoringPaused.toString();
    case ClipboardPrivacyStatus::Case::pausedUntil:
        break;
    }
    const QTime time = status.pausedUntilDate()->toDateTime().toLocalTime().time();
    return pickerTexts::pausedUntil.toString().arg(QLocale().toString(time, QLocale::ShortFormat));
}

} // namespace pellora::pickerViewModel
