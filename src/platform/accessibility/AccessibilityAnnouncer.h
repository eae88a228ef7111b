#pragma once

#include <QString>

namespace pellora {

// Spoken status and error messages for screen-reader users. Main thread only.
class AccessibilityAnnouncer {
public:
    virtual ~AccessibilityAnnouncer() = default;
    // Whether a screen reader runs now.
    virtual bool isScreenReaderRunning() = 0;
    // Asks the screen reader to speak `message`, for the window that has the keyboard focus or,
    // when none has, for the application. `priority` is 50 for status messages and 90 for
    // errors; a backend maps it onto the urgency its screen readers know.
    virtual void postAnnouncement(const QString &message, int priority) = 0;
};

} // namespace pellora
