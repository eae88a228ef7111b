#pragma once

#include "platform/foundation/Date.h"

#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <array>
#include <optional>

namespace pellora {

// Which clips a request to clear the history removes. Raw values are the case names.
enum class HistoryClearRange {
    lastFiveMinutes,
    lastFifteenMinutes,
    lastSixtyMinutes,
    today,
    allUnpinned,
    everything,
};

// Every range, in declaration order.
inline constexpr std::array<HistoryClearRange, 6> allHistoryClearRanges{
    HistoryClearRange::lastFiveMinutes,  HistoryClearRange::lastFifteenMinutes,
    HistoryClearRange::lastSixtyMinutes, HistoryClearRange::today,
    HistoryClearRange::allUnpinned,      HistoryClearRange::everything,
};

QString rawValue(HistoryClearRange range);
// Exactly one of the six raw values (case-sensitive); none for anything else.
std::optional<HistoryClearRange> historyClearRangeFromRawValue(QStringView rawValue);

// The earliest copy date the range removes for the reference date: a fixed number of seconds
// before it, or the start of its day in timeZone (the system's local zone by default); none
// for allUnpinned and everything.
std::optional<Date> clearRangeCutoff(HistoryClearRange range, Date referenceDate,
                                     const QTimeZone &timeZone = QTimeZone::systemTimeZone());

} // namespace pellora
