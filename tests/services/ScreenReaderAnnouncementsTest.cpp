// Announcements reach the screen reader only while one runs, unchanged.
#include "services/ScreenReaderAnnouncements.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Announcement = RecordingAccessibilityAnnouncer::Announcement;

TEST(ScreenReaderAnnouncementsTest, NothingIsPostedOrKeptWhileNoScreenReaderRuns)
{
    RecordingAccessibilityAnnouncer announcer;
    announceForScreenReader("Clip saved", AnnouncementPriority::medium, announcer);
    announceForScreenReader("Copy failed. Disk full", AnnouncementPriority::high, announcer);
    announcer.screenReaderRunning = true;
    announceForScreenReader("Pinned", AnnouncementPriority::medium, announcer);
    EXPECT_EQ(announcer.announcements, (std::vector<Announcement>{{"Pinned", 50}}));
}

TEST(ScreenReaderAnnouncementsTest, TextsAndPrioritiesPassThroughUnchanged)
{
    RecordingAccessibilityAnnouncer announcer;
    announcer.screenReaderRunning = true;
    announceForScreenReader("", AnnouncementPriority::medium, announcer);
    announceForScreenReader("Copy failed. The file is missing.", AnnouncementPriority::high,
                         announcer);
    announceForScreenReader("odd", 7, announcer);
    EXPECT_EQ(announcer.announcements,
              (std::vector<Announcement>{
                  {"", 50}, {"Copy failed. The file is missing.", 90}, {"odd", 7}}));
}

} // namespace
} // namespace pellora
