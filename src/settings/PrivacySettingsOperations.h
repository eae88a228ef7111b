#pragma once

#include "model/ExcludedApplication.h"
#include "model/PrivacyModels.h"
#include "platform/foundation/Date.h"

#include <QString>

namespace pellora {

class ViewModel;

// The privacy operations the Privacy pane calls, in one place: the pane never changes privacy
// state by itself. Each forwards to the view model's operation of the same name, which stores
// the change and reports it.
namespace PrivacySettingsOperations {

// Monitoring off, else an endless pause, else a pause ending after now, else active (at the
// view model's now).
ClipboardPrivacyStatus privacyStatus(const ViewModel &viewModel, Date now);
QString privacyStatusText(const ViewModel &viewModel, Date now);
void pauseCapture(ViewModel &viewModel, CapturePauseChoice choice, Date now);
void resumeCapture(ViewModel &viewModel);
void toggleIgnoreNextCopy(ViewModel &viewModel, Date now);
// desktopFilePath: the .desktop file the user chose.
void chooseExcludedApplication(ViewModel &viewModel, const QString &desktopFilePath);
void removeExcludedApplication(ViewModel &viewModel, const ExcludedApplication &application);

} // namespace PrivacySettingsOperations

} // namespace pellora
