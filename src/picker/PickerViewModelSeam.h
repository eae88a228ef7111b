#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardSearchFilters.h"
#include "model/PrivacyModels.h"
#include "platform/foundation/Date.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pellora {

class ViewModel;

// What the picker reads and calls on the view model that the view model does not offer yet.
// Each function computes from the view model's published state exactly what the view model's
// own operation of the same name will; once the view model has it, the function forwards to
// it and can go.
namespace pickerViewModel {

// The visible items that are pinned, and those that are not, each in visible order.
QList<ClipboardItem> pinnedVisibleClips(const ViewModel &viewModel);
QList<ClipboardItem> unpinnedVisibleClips(const ViewModel &viewModel);

// 1 to 9 for the first nine items of the shortcut list (the visible items while a search or a
// filter is on, else the whole history); none otherwise.
std::optional<int> shortcutNumber(const ViewModel &viewModel, const QUuid &id);

// The source filter's choices: one per application that items came from, plus
// "Unknown Source" when any item has none, by name (case-insensitive, locale-aware).
QList<ClipboardSourceApplication> sourceApplications(const ViewModel &viewModel);

// Every filter back to its default; the view model's filter observer runs.
void resetFilters(ViewModel &viewModel);

AutomaticPasteAvailability automaticPasteAvailability(const ViewModel &viewModel);

ClipboardPrivacyStatus privacyStatus(const ViewModel &viewModel, Date now);
// "Clipboard monitoring is active", "... is off", "... is paused", "Paused until <time>".
QString privacyStatusText(const ClipboardPrivacyStatus &status);

} // namespace pickerViewModel

} // namespace pellora
