// Announcements reach the screen reader only while one runs, unchanged.
#include "services/VoiceOverAnnouncements.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Announcement = RecordingAccessibilityAnnouncer::Announcement;

TEST(VoiceOverAnnouncementsTest, NothingIsPostedOrKeptWhileNoScreenReaderRuns)
{
    RecordingAccessibilityAnnouncer announcer;
    announceForVoiceOver("Clip saved", AnnouncementPriority::medium, announcer);
    announceForVoiceOver("Copy failed. Disk full", AnnouncementPriority::high, announcer);
    announcer.screenReaderRunning = true;
    announceForVoiceOver("Pinned", AnnouncementPriority::medium, announcer);
    EXPECT_EQ(announcer.announcements, (std::vector<Announcement>{{"Pinned", 50}}));
}

TEST(VoiceOverAnnouncementsTest, TextsAndPrioritiesPassThroughUnchanged)
{
    RecordingAccessibilityAnnouncer announcer;
    announcer.screenReaderRunning = true;
    announceForVoiceOver("", AnnouncementPriority::medium, announcer);
    announceForVoiceOver("Copy failed. The file is missing.", AnnouncementPriority::high,
                         announcer);
    announceForVoiceOver("odd", 7, announcer);
    EXPECT_EQ(announcer.announcements,
              (std::vector<Announcement>{
                  {"", 50}, {"Copy failed. The file is missing.", 90}, {"odd", 7}}));
}

} // namespace
} // namespace pellora
