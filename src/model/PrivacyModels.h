#pragma once

#include "platform/foundation/Date.h"

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace pellora {

// The state of the permissions that automatic pasting needs, as last read.
struct PelloraPermissionSnapshot {
    bool accessibilityTrusted = false;
    bool canPostKeyboardEvents = false;
    bool secureInputEnabled = false;

    friend bool operator==(const PelloraPermissionSnapshot &,
                           const PelloraPermissionSnapshot &) = default;
};

// Whether a paste can be posted into the previous application, and if not, why.
enum class AutomaticPasteAvailability {
    ready,
    accessibilityRequired,
    // Trusted, but keyboard events may not be posted yet: the application must be reopened.
    restartRequired,
    secureInputActive,
};

// The conditions tested in the order of the cases after `ready`; ready when none holds.
AutomaticPasteAvailability automaticPasteAvailability(const PelloraPermissionSnapshot &snapshot);

std::size_t qHash(AutomaticPasteAvailability availability, std::size_t seed = 0) noexcept;

// Whether capture is running, and if not, why.
class ClipboardPrivacyStatus {
public:
    enum class Case { pausedUntil, active, monitoringDisabled, pausedIndefinitely };

    static ClipboardPrivacyStatus pausedUntil(Date date);
    static ClipboardPrivacyStatus active();
    static ClipboardPrivacyStatus monitoringDisabled();
    static ClipboardPrivacyStatus pausedIndefinitely();

    Case statusCase() const { return m_case; }
    // The end of the pause, for pausedUntil only.
    std::optional<Date> pausedUntilDate() const;

    // Same case and, for pausedUntil, the same instant.
    friend bool operator==(const ClipboardPrivacyStatus &a, const ClipboardPrivacyStatus &b);

private:
    ClipboardPrivacyStatus(Case statusCase, Date date);

    Case m_case;
    Date m_date;
};

// The pauses of capture the user can choose.
enum class CapturePauseChoice { fifteenMinutes, oneHour, indefinitely };

// Every choice, in the order they are listed.
inline constexpr std::array<CapturePauseChoice, 3> allCapturePauseChoices{
    CapturePauseChoice::fifteenMinutes, CapturePauseChoice::oneHour,
    CapturePauseChoice::indefinitely};

// The raw value, which is also the choice's identity: "fifteenMinutes", "oneHour",
// "indefinitely".
QString capturePauseChoiceRawValue(CapturePauseChoice choice);
// Exactly one of the three raw values (case-sensitive); none for anything else.
std::optional<CapturePauseChoice> capturePauseChoiceFromRawValue(QStringView rawValue);

// Feeds the raw value text.
std::size_t qHash(CapturePauseChoice choice, std::size_t seed = 0) noexcept;

} // namespace pellora
