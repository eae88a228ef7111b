#pragma once

#include "storage/HistoryClearRange.h"
#include "storage/HistoryRetentionPeriod.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace pellora {

// Every fixed text of the History pane.
namespace historySettingsTexts {
inline constexpr QStringView items = u"Items";
inline constexpr QStringView storage = u"Storage";
inline constexpr QStringView lastCopied = u"Last Copied";
inline constexpr QStringView maximumItems = u"Maximum Items: %1";
inline constexpr QStringView maximumItemSize = u"Maximum Item Size";
inline constexpr QStringView keepUnpinnedHistory = u"Keep Unpinned History";
inline constexpr QStringView maximumTotalStorage = u"Maximum Total Storage";
inline constexpr QStringView clearHistory = u"Clear History…";
inline constexpr QStringView historyStorage = u"History Storage";
inline constexpr QStringView dismiss = u"Dismiss";
inline constexpr QStringView confirmTitle = u"Clear all history?";
inline constexpr QStringView confirmMessage =
    u"This includes pinned items and every stored representation.";
inline constexpr QStringView cancel = u"Cancel";
inline constexpr QStringView clearEverything = u"Clear Everything";
} // namespace historySettingsTexts

inline constexpr std::int64_t bytesPerMegabyte = 1'048'576;
inline constexpr std::int64_t bytesPerGigabyte = 1'073'741'824;

struct ByteChoice {
    QStringView title;
    std::int64_t bytes;
};
inline constexpr std::array<ByteChoice, 3> maximumItemSizeChoices = {{
    {u"2 MB", 2 * bytesPerMegabyte},
    {u"8 MB", 8 * bytesPerMegabyte},
    {u"25 MB", 25 * bytesPerMegabyte},
}};
// 0: no cap.
inline constexpr std::array<ByteChoice, 5> maximumTotalStorageChoices = {{
    {u"No Limit", 0},
    {u"100 MB", 100 * bytesPerMegabyte},
    {u"250 MB", 250 * bytesPerMegabyte},
    {u"500 MB", 500 * bytesPerMegabyte},
    {u"1 GB", bytesPerGigabyte},
}};

struct RetentionChoice {
    HistoryRetentionPeriod period;
    QStringView title;
};
inline constexpr std::array<RetentionChoice, 5> retentionChoices = {{
    {HistoryRetentionPeriod::oneDay, u"One Day"},
    {HistoryRetentionPeriod::oneWeek, u"One Week"},
    {HistoryRetentionPeriod::oneMonth, u"One Month"},
    {HistoryRetentionPeriod::oneYear, u"One Year"},
    {HistoryRetentionPeriod::forever, u"Forever"},
}};

struct ClearMenuEntry {
    HistoryClearRange range;
    QStringView title;
    bool asksFirst; // confirmed before anything is removed
};
inline constexpr std::array<ClearMenuEntry, 6> clearMenuEntries = {{
    {HistoryClearRange::lastFiveMinutes, u"Last 5 Minutes", false},
    {HistoryClearRange::lastFifteenMinutes, u"Last 15 Minutes", false},
    {HistoryClearRange::lastSixtyMinutes, u"Last 60 Minutes", false},
    {HistoryClearRange::today, u"Today", false},
    {HistoryClearRange::allUnpinned, u"All Unpinned", false},
    {HistoryClearRange::everything, u"Everything", true},
}};

inline constexpr std::int64_t minimumStoredClips = 10;
inline constexpr std::int64_t maximumStoredClipsLimit = 1000;
inline constexpr std::int64_t storedClipsStep = 10;

struct HistorySettingsState {
    std::int64_t itemCount = 0;
    std::int64_t totalStoredBytes = 0;
    QString latestClipTitle;
    std::int64_t maximumStoredClips = 0;
    std::int64_t maximumStoredBytes = 0;
    HistoryRetentionPeriod retentionPeriod = HistoryRetentionPeriod::forever;
    std::int64_t maximumHistoryStorageBytes = 0;
    std::optional<QString> persistenceError;
};

// What the pane shows. A stored value that no choice lists selects nothing (-1).
struct HistorySettingsPresentation {
    QString itemsValue;
    QString storageValue;
    QString latestClipTitle;
    QString maximumItemsLabel;
    int maximumItemSizeIndex = -1;
    int retentionIndex = -1;
    int maximumTotalStorageIndex = -1;
    bool clearMenuEnabled = false;
    std::optional<QString> storageProblem;
};

HistorySettingsPresentation presentHistorySettings(const HistorySettingsState &state);

// A byte total as the file manager shows sizes (decimal units; "0 bytes" for none).
QString formattedByteCount(std::int64_t bytes);

} // namespace pellora
