// The copy feedback's schedule on the manual clock: what the icon shows, and when.
#include "app/StatusIconFeedback.h"
#include "platform/clock/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pellora {
namespace {

using Frame = StatusIconFeedback::Frame;
using Kind = Frame::Kind;

struct Shown {
    double at; // seconds since the test began
    Frame frame;
};

class StatusIconFeedbackTest : public ::testing::Test {
protected:
    double elapsed() const { return clock.monotonicSeconds() - start; }
    std::vector<Shown> ofKind(Kind kind) const
    {
        std::vector<Shown> found;
        for (const Shown &s : shown) {
            if (s.frame.kind == kind)
                found.push_back(s);
        }
        return found;
    }

    ManualClock clock;
    double start = clock.monotonicSeconds();
    std::vector<Shown> shown;
    std::vector<std::pair<QString, int>> announcements;
    StatusIconFeedback feedback{
        clock,
        [this](const Frame &frame) {
            shown.push_back({elapsed(), frame});
        },
        [this](const QString &text, int priority) { announcements.emplace_back(text, priority); }};
};

TEST_F(StatusIconFeedbackTest, FullMotionShows33TrailFramesThenTheSavedImageThenRests)
{
    feedback.play(false, false);
    clock.advance(1.0);
    const std::vector<Shown> trail = ofKind(Kind::trail);
    ASSERT_EQ(trail.size(), 33u);
    for (std::size_t n = 0; n < trail.size(); ++n) {
        EXPECT_NEAR(trail[n].at, 0.016 * n, 1e-9) << n;
        EXPECT_DOUBLE_EQ(trail[n].frame.progress, n * 0.03125) << n;
    }
    ASSERT_EQ(shown.size(), 35u);
    EXPECT_EQ(shown[33].frame.kind, Kind::saved);
    EXPECT_NEAR(shown[33].at, 0.528, 1e-9);
    EXPECT_EQ(shown[34].frame.kind, Kind::resting);
    EXPECT_NEAR(shown[34].at, 0.648, 1e-9);
    EXPECT_TRUE(announcements.empty()) << "nothing is spoken in full motion";
    EXPECT_FALSE(feedback.isPlaying());
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(StatusIconFeedbackTest, ReducedMotionShowsTheSavedImageFor240Milliseconds)
{
    const struct {
        bool accessibilityMode;
        bool desktopReducesMotion;
        bool announced;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, false}};
    for (const auto &c : cases) {
        shown.clear();
        announcements.clear();
        start = clock.monotonicSeconds();
        feedback.play(c.accessibilityMode, c.desktopReducesMotion);
        clock.advance(1.0);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].frame.kind, Kind::saved);
        EXPECT_EQ(shown[0].at, 0.0);
        EXPECT_EQ(shown[1].frame.kind, Kind::resting);
        EXPECT_NEAR(shown[1].at, 0.24, 1e-9);
        if (c.announced)
            EXPECT_EQ(announcements, (std::vector<std::pair<QString, int>>{{"Clip saved", 50}}));
        else
            EXPECT_TRUE(announcements.empty());
    }
}

TEST_F(StatusIconFeedbackTest, ANewClipCancelsThePlayingFeedbackWhichNeitherDrawsNorRestores)
{
    feedback.play(false, false);
    clock.advance(0.2);
    const std::size_t firstFrames = shown.size();
    EXPECT_EQ(firstFrames, 13u) << "frames 0 to 12 by 0.2 s";
    feedback.play(false, false);
    clock.advance(2.0);

    ASSERT_EQ(shown.size(), firstFrames + 35);
    for (std::size_t i = 0; i < firstFrames; ++i)
        EXPECT_EQ(shown[i].frame.kind, Kind::trail) << "the first feedback never restored";
    EXPECT_EQ(shown[firstFrames].frame, (Frame{Kind::trail, 0}));
    EXPECT_NEAR(shown[firstFrames].at, 0.2, 1e-9);
    EXPECT_EQ(shown.back().frame.kind, Kind::resting);
    EXPECT_NEAR(shown.back().at, 0.848, 1e-9) << "about 0.85 s after the first clip";
    EXPECT_EQ(ofKind(Kind::resting).size(), 1u);
}

TEST_F(StatusIconFeedbackTest, ACancelledRestoreSkipsItsRefreshAndACancelledLastFrameDrawsNothing)
{
    feedback.play(true, false);
    clock.advance(0.1);
    feedback.cancel();
    clock.advance(1.0);
    EXPECT_EQ(shown.size(), 1u) << "the saved image stays; the restore is skipped";

    shown.clear();
    start = clock.monotonicSeconds();
    feedback.play(false, false);
    clock.advance(0.520); // the last trail frame is showing
    ASSERT_EQ(shown.back().frame, (Frame{Kind::trail, 1.0}));
    const std::size_t count = shown.size();
    feedback.cancel();
    clock.advance(1.0);
    EXPECT_EQ(shown.size(), count) << "no saved image over whatever comes next";
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(StatusIconFeedbackTest, DestroyingTheFeedbackLeavesNothingScheduled)
{
    {
        StatusIconFeedback playing(
            clock, [](const Frame &) {}, [](const QString &, int) {});
        playing.play(false, false);
        EXPECT_EQ(clock.pendingTaskCount(), 1u);
    }
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

} // namespace
} // namespace pellora
