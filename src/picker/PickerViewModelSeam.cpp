#include "picker/PickerViewModelSeam.h"

#include "picker/PickerTexts.h"
#include "viewmodel/ViewModel.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <algorithm>

namespace pellora::pickerViewModel {

namespace {

QList<ClipboardItem> visibleWithPin(const ViewModel &viewModel, bool pinned)
{
    QList<ClipboardItem> items;
    for (const ClipboardItem &item : viewModel.visibleClips()) {
        if (item.isPinned() == pinned)
            items.append(item);
    }
    return items;
}

} // namespace

QList<ClipboardItem> pinnedVisibleClips(const ViewModel &viewModel)
{
    return visibleWithPin(viewModel, true);
}

QList<ClipboardItem> unpinnedVisibleClips(const ViewModel &viewModel)
{
    return visibleWithPin(viewModel, false);
}

std::optional<int> shortcutNumber(const ViewModel &viewModel, const QUuid &id)
{
    const bool searching =
        !viewModel.searchQuery().isEmpty() || viewModel.searchFilters().hasActiveFilters();
    const QList<ClipboardItem> &list = searching ? viewModel.visibleClips() : viewModel.clips();
    const qsizetype count = std::min<qsizetype>(list.size(), 9);
    for (qsizetype position = 0; position < count; ++position) {
        if (list.at(position).id() == id)
            return int(position) + 1;
    }
    return std::nullopt;
}

QList<ClipboardSourceApplication> sourceApplications(const ViewModel &viewModel)
{
    QMap<QString, QString> names;
    bool anyWithoutSource = false;
    for (const ClipboardItem &item : viewModel.clips()) {
        const std::optional<QString> &identifier = item.sourceApplicationBundleIdentifier();
        if (!identifier) {
            anyWithoutSource = true;
            continue;
        }
        names.insert(*identifier, item.sourceApplicationName().value_or(*identifier));
    }
    QList<ClipboardSourceApplication> applications;
    for (auto entry = names.cbegin(); entry != names.cend(); ++entry)
        applications.append({entry.key(), entry.value()});
    if (anyWithoutSource) {
        applications.append(
            {unknownSourceApplicationID.toString(), pickerTexts::unknownSource.toString()});
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const auto &left, const auto &right) {
                         return collator.compare(left.name, right.name) < 0;
                     });
    return applications;
}

void resetFilters(ViewModel &viewModel)
{
    viewModel.setSearchFilters(ClipboardSearchFilters{});
}

AutomaticPasteAvailability automaticPasteAvailability(const ViewModel &viewModel)
{
    return pellora::automaticPasteAvailability(viewModel.permissionSnapshot());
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
