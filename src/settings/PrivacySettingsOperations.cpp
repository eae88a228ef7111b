#include "settings/PrivacySettingsOperations.h"

#include "viewmodel/ViewModel.h"

namespace pellora::PrivacySettingsOperations {

// The view model reads its own clock for the status, so a shown status and a stored pause
// agree; the pane's now only says when it asks.
ClipboardPrivacyStatus privacyStatus(const ViewModel &viewModel, Date)
{
    return viewModel.privacyStatus();
}

QString privacyStatusText(const ViewModel &viewModel, Date)
{
    return viewModel.privacyStatusText();
}

void pauseCapture(ViewModel &viewModel, CapturePauseChoice choice, Date now)
{
    viewModel.pauseCapture(choice, now);
}

void resumeCapture(ViewModel &viewModel)
{
    viewModel.resumeCapture();
}

void toggleIgnoreNextCopy(ViewModel &viewModel, Date now)
{
    viewModel.toggleIgnoreNextCopy(now);
}

void chooseExcludedApplication(ViewModel &viewModel, const QString &desktopFilePath)
{
    viewModel.chooseExcludedApplication(desktopFilePath);
}

void removeExcludedApplication(ViewModel &viewModel, const ExcludedApplication &application)
{
    viewModel.removeExcludedApplication(application);
}

} // namespace pellora::PrivacySettingsOperations
