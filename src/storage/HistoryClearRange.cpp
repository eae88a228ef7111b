#include "storage/HistoryClearRange.h"

#include "model/EnumTable.h"

#include <QDateTime>
#include <cmath>

namespace pellora {

namespace {

struct ClearRangeRow {
    HistoryClearRange value;
    const char *rawValue;
    // Seconds before the reference date; none for the ranges that have no fixed length.
    std::optional<double> seconds;
};

const ClearRangeRow clearRangeRows[] = {
    {HistoryClearRange::lastFiveMinutes, "lastFiveMinutes", 300},
    {HistoryClearRange::lastFifteenMinutes, "lastFifteenMinutes", 900},
    {HistoryClearRange::lastSixtyMinutes, "lastSixtyMinutes", 3600},
    {HistoryClearRange::today, "today", std::nullopt},
    {HistoryClearRange::allUnpinned, "allUnpinned", std::nullopt},
    {HistoryClearRange::everything, "everything", std::nullopt},
};

Date startOfDay(Date date, const QTimeZone &timeZone)
{
    const auto milliseconds = static_cast<qint64>(std::floor(date.unixSeconds() * 1000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, timeZone);
    const QDateTime start = local.date().startOfDay(timeZone);
    return Date::fromUnixSeconds(static_cast<double>(start.toSecsSinceEpoch()));
}

} // namespace

QString rawValue(HistoryClearRange range)
{
    return rawValueOf(clearRangeRows, range);
}

std::optional<HistoryClearRange> historyClearRangeFromRawValue(QStringView text)
{
    return valueWithRawValue(clearRangeRows, text);
}

std::optional<Date> clearRangeCutoff(HistoryClearRange range, Date referenceDate,
                                     const QTimeZone &timeZone)
{
    if (const std::optional<double> seconds = rowOf(clearRangeRows, range).seconds)
        return referenceDate.adding(-*seconds);
    if (range == HistoryClearRange::today)
        return startOfDay(referenceDate, timeZone);
    return std::nullopt;
}

} // namespace pellora
