#include "storage/HistoryRetentionPeriod.h"

#include "model/EnumTable.h"

namespace pellora {

namespace {

constexpr double day = 86400;

struct RetentionPeriodRow {
    HistoryRetentionPeriod value;
    const char *rawValue;
    std::optional<double> maximumAge;
};

const RetentionPeriodRow retentionPeriodRows[] = {
    {HistoryRetentionPeriod::oneDay, "oneDay", day},
    {HistoryRetentionPeriod::oneWeek, "oneWeek", 7 * day},
    {HistoryRetentionPeriod::oneMonth, "oneMonth", 30 * day},
    {HistoryRetentionPeriod::oneYear, "oneYear", 365 * day},
    {HistoryRetentionPeriod::forever, "forever", std::nullopt},
};

} // namespace

QString rawValue(HistoryRetentionPeriod period)
{
    return rawValueOf(retentionPeriodRows, period);
}

std::optional<HistoryRetentionPeriod> historyRetentionPeriodFromRawValue(QStringView text)
{
    return valueWithRawValue(retentionPeriodRows, text);
}

std::optional<double> maximumAge(HistoryRetentionPeriod period)
{
    return rowOf(retentionPeriodRows, period).maximumAge;
}

json::Value toJson(HistoryRetentionPeriod period)
{
    return rawValueJson(retentionPeriodRows, period);
}

HistoryRetentionPeriod historyRetentionPeriodFromJson(const json::Value &value)
{
    const std::optional<HistoryRetentionPeriod> period =
        historyRetentionPeriodFromRawValue(json::stringFromValue(value));
    if (!period)
        throw json::JsonDecodingError::dataCorrupted({},
                                                     QStringLiteral("unknown retention period"));
    return *period;
}

} // namespace pellora
