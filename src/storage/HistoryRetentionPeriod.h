#pragma once

#include "platform/json/Json.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pellora {

// How long unpinned clips are kept (the setting "settings.retentionPeriod"). Raw values are
// the case names; the ages are fixed seconds (a month is 30 days, a year 365).
enum class HistoryRetentionPeriod { oneDay, oneWeek, oneMonth, oneYear, forever };

// Every period, in declaration order.
inline constexpr std::array<HistoryRetentionPeriod, 5> allHistoryRetentionPeriods{
    HistoryRetentionPeriod::oneDay,   HistoryRetentionPeriod::oneWeek,
    HistoryRetentionPeriod::oneMonth, HistoryRetentionPeriod::oneYear,
    HistoryRetentionPeriod::forever,
};

QString rawValue(HistoryRetentionPeriod period);
// Exactly one of the five raw values (case-sensitive); none for anything else.
std::optional<HistoryRetentionPeriod> historyRetentionPeriodFromRawValue(QStringView rawValue);

// Seconds of the period; none for forever (no age limit).
std::optional<double> maximumAge(HistoryRetentionPeriod period);

// The JSON form: a single string, the raw value. Decoding an unknown text throws
// json::JsonDecodingError.
json::Value toJson(HistoryRetentionPeriod period);
HistoryRetentionPeriod historyRetentionPeriodFromJson(const json::Value &value);

} // namespace pellora
