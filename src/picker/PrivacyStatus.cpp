#include "picker/PrivacyStatus.h"

#include "picker/PickerTexts.h"
#include "viewmodel/ViewModel.h"

#include <QLocale>

namespace pellora::pickerViewModel {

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

void resumeCapture(ViewModel &viewModel)
{
    viewModel.setPauseUntil(std::nullopt);
    viewModel.setIsPausedIndefinitely(false);
}

void toggleIgnoreNextCopy(ViewModel &viewModel, Date now)
{
    const std::optional<Date> deadline = viewModel.ignoreNextCopyDeadline();
    viewModel.setIgnoreNextCopyDeadline(deadline && *deadline >= now
                                            ? std::nullopt
                                            : std::optional<Date>(now.adding(600)));
}

} // namespace pellora::pickerViewModel
