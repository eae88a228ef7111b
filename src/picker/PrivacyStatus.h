#pragma once

#include "model/PrivacyModels.h"
#include "platform/foundation/Date.h"

#include <QString>

namespace pellora {

class ViewModel;

// The capture state the picker's header and the tray icon show, read from the view model's
// monitoring and pause settings at `now`.
namespace pickerViewModel {

ClipboardPrivacyStatus privacyStatus(const ViewModel &viewModel, Date now);
// "Clipboard monitoring is active", "... is off", "... is paused", "Paused until <time>".
QString privacyStatusText(const ClipboardPrivacyStatus &status);
// The header's privacy menu: capture resumes at once; the next copy is ignored for ten
// minutes, or no longer when that was on.
void resumeCapture(ViewModel &viewModel);
void toggleIgnoreNextCopy(ViewModel &viewModel, Date now);

} // namespace pickerViewModel

} // namespace pellora
