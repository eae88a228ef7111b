#pragma once

class QWidget;

namespace pellora {

class ViewModel;

// Until the full onboarding sheet exists, a first run asks this one question: whether Pellora
// starts monitoring the clipboard. Monitoring stays off until the user answers; closing the
// window without a choice asks again at the next start.
void askFirstRunChoice(ViewModel &viewModel);

} // namespace pellora
