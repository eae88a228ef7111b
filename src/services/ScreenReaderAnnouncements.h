#pragma once

#include <QString>

namespace pellora {

class AccessibilityAnnouncer;

// The priorities the callers pass: status messages, and errors.
namespace AnnouncementPriority {
inline constexpr int medium = 50;
inline constexpr int high = 90;
} // namespace AnnouncementPriority

// Speaks `message` through the screen reader, only while one runs: otherwise nothing is posted
// or kept for later, so callers need not check. Texts and priorities pass through unchanged.
// Main thread only.
void announceForScreenReader(const QString &message, int priority, AccessibilityAnnouncer &announcer);
// The same through the desktop's accessibility bus, with the process's shared announcer, which
// knows the screen-reader flag without asking the bus.
void announceForScreenReader(const QString &message, int priority);

} // namespace pellora
