#pragma once

#include "model/PrivacyModels.h"
#include "storage/HistoryClearRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

namespace pellora {

// The choices of the copy-or-paste, pause and clear actions. Raw values are the case names;
// a value is read from its raw value only when the text equals it exactly.

enum class PelloraIntentTransferAction { copy, paste };
enum class PelloraIntentPauseDuration { fifteenMinutes, oneHour, indefinitely };
enum class PelloraIntentClearRange { fiveMinutes, fifteenMinutes, sixtyMinutes };

inline constexpr std::array<PelloraIntentTransferAction, 2> allTransferActions{
    PelloraIntentTransferAction::copy, PelloraIntentTransferAction::paste};
inline constexpr std::array<PelloraIntentPauseDuration, 3> allPauseDurations{
    PelloraIntentPauseDuration::fifteenMinutes, PelloraIntentPauseDuration::oneHour,
    PelloraIntentPauseDuration::indefinitely};
inline constexpr std::array<PelloraIntentClearRange, 3> allClearRanges{
    PelloraIntentClearRange::fiveMinutes, PelloraIntentClearRange::fifteenMinutes,
    PelloraIntentClearRange::sixtyMinutes};

QString rawValue(PelloraIntentTransferAction action);
QString rawValue(PelloraIntentPauseDuration duration);
QString rawValue(PelloraIntentClearRange range);

// The title a case is shown by.
QString caseTitle(PelloraIntentTransferAction action);
QString caseTitle(PelloraIntentPauseDuration duration);
QString caseTitle(PelloraIntentClearRange range);

std::optional<PelloraIntentTransferAction> transferActionFromRawValue(QStringView raw);
std::optional<PelloraIntentPauseDuration> pauseDurationFromRawValue(QStringView raw);
std::optional<PelloraIntentClearRange> clearRangeFromRawValue(QStringView raw);

// Every raw value of the enumeration in declaration order.
QStringList transferActionRawValues();
QStringList pauseDurationRawValues();
QStringList clearRangeRawValues();

// Whether the action pastes after copying.
bool pastes(PelloraIntentTransferAction action);
CapturePauseChoice capturePauseChoice(PelloraIntentPauseDuration duration);
HistoryClearRange historyClearRange(PelloraIntentClearRange range);

std::size_t qHash(PelloraIntentTransferAction action, std::size_t seed = 0) noexcept;
std::size_t qHash(PelloraIntentPauseDuration duration, std::size_t seed = 0) noexcept;
std::size_t qHash(PelloraIntentClearRange range, std::size_t seed = 0) noexcept;

} // namespace pellora
