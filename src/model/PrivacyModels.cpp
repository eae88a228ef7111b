#include "model/PrivacyModels.h"

#include <QHashFunctions>

namespace pellora {

AutomaticPasteAvailability automaticPasteAvailability(const PelloraPermissionSnapshot &snapshot)
{
    if (!snapshot.accessibilityTrusted)
        return AutomaticPasteAvailability::accessibilityRequired;
    if (!snapshot.canPostKeyboardEvents)
        return AutomaticPasteAvailability::restartRequired;
    if (snapshot.secureInputEnabled)
        return AutomaticPasteAvailability::secureInputActive;
    return AutomaticPasteAvailability::ready;
}

std::size_t qHash(AutomaticPasteAvailability availability, std::size_t seed) noexcept
{
    return ::qHash(static_cast<int>(availability), seed);
}

ClipboardPrivacyStatus::ClipboardPrivacyStatus(Case statusCase, Date date)
    : m_case(statusCase)
    , m_date(date)
{
}

ClipboardPrivacyStatus ClipboardPrivacyStatus::pausedUntil(Date date)
{
    return ClipboardPrivacyStatus(Case::pausedUntil, date);
}

ClipboardPrivacyStatus ClipboardPrivacyStatus::active()
{
    return ClipboardPrivacyStatus(Case::active, Date{});
}

ClipboardPrivacyStatus ClipboardPrivacyStatus::monitoringDisabled()
{
    return ClipboardPrivacyStatus(Case::monitoringDisabled, Date{});
}

ClipboardPrivacyStatus ClipboardPrivacyStatus::pausedIndefinitely()
{
    return ClipboardPrivacyStatus(Case::pausedIndefinitely, Date{});
}

std::optional<Date> ClipboardPrivacyStatus::pausedUntilDate() const
{
    if (m_case != Case::pausedUntil)
        return std::nullopt;
    return m_date;
}

bool operator==(const ClipboardPrivacyStatus &a, const ClipboardPrivacyStatus &b)
{
    return a.m_case == b.m_case &&
           (a.m_case != ClipboardPrivacyStatus::Case::pausedUntil || a.m_date == b.m_date);
}

QString capturePauseChoiceRawValue(CapturePauseChoice choice)
{
    switch (choice) {
    case CapturePauseChoice::fifteenMinutes:
        return QStringLiteral("fifteenMinutes");
    case CapturePauseChoice::oneHour:
        return QStringLiteral("oneHour");
    case CapturePauseChoice::indefinitely:
        return QStringLiteral("indefinitely");
    }
    return {};
}

std::optional<CapturePauseChoice> capturePauseChoiceFromRawValue(QStringView rawValue)
{
    for (CapturePauseChoice choice : allCapturePauseChoices) {
        if (capturePauseChoiceRawValue(choice) == rawValue)
            return choice;
    }
    return std::nullopt;
}

std::size_t qHash(CapturePauseChoice choice, std::size_t seed) noexcept
{
    return ::qHash(capturePauseChoiceRawValue(choice), seed);
}

} // namespace pellora
