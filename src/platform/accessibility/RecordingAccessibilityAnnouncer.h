#pragma once

#include "platform/accessibility/AccessibilityAnnouncer.h"

#include <vector>

namespace pellora {

// A screen reader that a test switches on and off, and that keeps what it was asked to say.
class RecordingAccessibilityAnnouncer final : public AccessibilityAnnouncer {
public:
    struct Announcement {
        QString message;
        int priority = 0;
        bool operator==(const Announcement &) const = default;
    };

    bool screenReaderRunning = false;
    std::vector<Announcement> announcements;

    bool isScreenReaderRunning() override { return screenReaderRunning; }
    void postAnnouncement(const QString &message, int priority) override
    {
        announcements.push_back({message, priority});
    }
};

} // namespace pellora
