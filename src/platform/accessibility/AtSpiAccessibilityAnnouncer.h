#pragma once

#include "platform/accessibility/AccessibilityAnnouncer.h"

namespace pellora {

// Announcements over AT-SPI, the desktop's accessibility bus. A screen reader runs when the
// accessibility bus service on the session bus says so (org.a11y.Status ScreenReaderEnabled);
// the question never starts that service. An announcement is an AT-SPI "Announcement" object
// event ("object:announcement") from the application's accessible object for the focused
// window, or its root: polite for status messages, assertive for errors (priority 90 and up).
class AtSpiAccessibilityAnnouncer final : public AccessibilityAnnouncer {
public:
    static constexpr int assertivePriority = 90;
    static constexpr int politeLevel = 1;    // AT-SPI's polite live level
    static constexpr int assertiveLevel = 2; // AT-SPI's assertive live level
    static constexpr int replyTimeoutMilliseconds = 1000;

    bool isScreenReaderRunning() override;
    void postAnnouncement(const QString &message, int priority) override;

    // The object path of the accessible that carries an announcement now: the focused window's
    // top-level accessible when the toolkit's bridge has one, else the application root.
    static QString announcementElementPath();
};

} // namespace pellora
