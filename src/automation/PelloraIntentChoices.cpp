#include "automation/PelloraIntentChoices.h"

#include "automation/bus/AutomationTexts.h"
#include "model/EnumTable.h"

#include <QHashFunctions>

namespace pellora {

namespace {

template <typename Enum> struct ChoiceRow {
    Enum value;
    const char *rawValue;
    const QString &title;
};

const ChoiceRow<PelloraIntentTransferAction> transferActionRows[] = {
    {PelloraIntentTransferAction::copy, "copy", automationTexts::copyCase},
    {PelloraIntentTransferAction::paste, "paste", automationTexts::pasteCase},
};

const ChoiceRow<PelloraIntentPauseDuration> pauseDurationRows[] = {
    {PelloraIntentPauseDuration::fifteenMinutes, "fifteenMinutes",
     automationTexts::fifteenMinutesCase},
    {PelloraIntentPauseDuration::oneHour, "oneHour", automationTexts::oneHourCase},
    {PelloraIntentPauseDuration::indefinitely, "indefinitely", automationTexts::indefinitelyCase},
};

const ChoiceRow<PelloraIntentClearRange> clearRangeRows[] = {
    {PelloraIntentClearRange::fiveMinutes, "fiveMinutes", automationTexts::lastFiveMinutesCase},
    {PelloraIntentClearRange::fifteenMinutes, "fifteenMinutes",
     automationTexts::lastFifteenMinutesCase},
    {PelloraIntentClearRange::sixtyMinutes, "sixtyMinutes", automationTexts::lastSixtyMinutesCase},
};

template <typename Row, std::size_t N> QStringList rawValuesOf(const Row (&rows)[N])
{
    QStringList values;
    for (const Row &row : rows)
        values.append(QString::fromLatin1(row.rawValue));
    return values;
}

} // namespace

QString rawValue(PelloraIntentTransferAction action)
{
    return rawValueOf(transferActionRows, action);
}

QString rawValue(PelloraIntentPauseDuration duration)
{
    return rawValueOf(pauseDurationRows, duration);
}

QString rawValue(PelloraIntentClearRange range)
{
    return rawValueOf(clearRangeRows, range);
}

QString caseTitle(PelloraIntentTransferAction action)
{
    return rowOf(transferActionRows, action).title;
}

QString caseTitle(PelloraIntentPauseDuration duration)
{
    return rowOf(pauseDurationRows, duration).title;
}

QString caseTitle(PelloraIntentClearRange range)
{
    return rowOf(clearRangeRows, range).title;
}

std::optional<PelloraIntentTransferAction> transferActionFromRawValue(QStringView raw)
{
    return valueWithRawValue(transferActionRows, raw);
}

std::optional<PelloraIntentPauseDuration> pauseDurationFromRawValue(QStringView raw)
{
    return valueWithRawValue(pauseDurationRows, raw);
}

std::optional<PelloraIntentClearRange> clearRangeFromRawValue(QStringView raw)
{
    return valueWithRawValue(clearRangeRows, raw);
}

QStringList transferActionRawValues()
{
    return rawValuesOf(transferActionRows);
}

QStringList pauseDurationRawValues()
{
    return rawValuesOf(pauseDurationRows);
}

QStringList clearRangeRawValues()
{
    return rawValuesOf(clearRangeRows);
}

bool pastes(PelloraIntentTransferAction action)
{
    return action == PelloraIntentTransferAction::paste;
}

// The intent choices repeat the first cases of the shared enumerations, in the same order.
CapturePauseChoice capturePauseChoice(PelloraIntentPauseDuration duration)
{
    return allCapturePauseChoices.at(static_cast<std::size_t>(duration));
}

HistoryClearRange historyClearRange(PelloraIntentClearRange range)
{
    return allHistoryClearRanges.at(static_cast<std::size_t>(range));
}

std::size_t qHash(PelloraIntentTransferAction action, std::size_t seed) noexcept
{
    return ::qHash(rawValue(action), seed);
}

std::size_t qHash(PelloraIntentPauseDuration duration, std::size_t seed) noexcept
{
    return ::qHash(rawValue(duration), seed);
}

std::size_t qHash(PelloraIntentClearRange range, std::size_t seed) noexcept
{
    return ::qHash(rawValue(range), seed);
}

} // namespace pellora
