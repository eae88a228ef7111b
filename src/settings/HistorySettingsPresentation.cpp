#include "settings/HistorySettingsPresentation.h"

#include <QLocale>
#include <algorithm>

namespace pellora {

namespace {

template <typename Choices, typename Value, typename Of>
int indexOf(const Choices &choices, const Value &value, Of of)
{
    const auto found = std::find_if(choices.begin(), choices.end(),
                                    [&](const auto &choice) { return of(choice) == value; });
    return found == choices.end() ? -1 : int(found - choices.begin());
}

} // namespace

QString formattedByteCount(std::int64_t bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

HistorySettingsPresentation presentHistorySettings(const HistorySettingsState &state)
{
    HistorySettingsPresentation shown;
    shown.itemsValue = QString::number(state.itemCount);
    shown.storageValue = formattedByteCount(state.totalStoredBytes);
    shown.latestClipTitle = state.latestClipTitle;
    shown.maximumItemsLabel =
        historySettingsTexts::maximumItems.toString().arg(state.maximumStoredClips);
    const auto bytesOf = [](const ByteChoice &choice) { return choice.bytes; };
    shown.maximumItemSizeIndex =
        indexOf(maximumItemSizeChoices, state.maximumStoredBytes, bytesOf);
    shown.maximumTotalStorageIndex =
        indexOf(maximumTotalStorageChoices, state.maximumHistoryStorageBytes, bytesOf);
    shown.retentionIndex = indexOf(retentionChoices, state.retentionPeriod,
                                   [](const RetentionChoice &choice) { return choice.period; });
    shown.clearMenuEnabled = state.itemCount > 0;
    shown.storageProblem = state.persistenceError;
    return shown;
}

} // namespace pellora
