// The test double follows the X11 monitor's rules, so logic tested over it holds on X11.
#include "platform/keymonitor/InMemoryKeyMonitor.h"
#include "platform/clock/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

TEST(InMemoryKeyMonitor, ReportsEventsWithTheStateBeforeThemAndMarksRepeats)
{
    ManualClock clock;
    InMemoryKeyMonitor monitor(clock);
    std::vector<RawInputEvent> events;
    monitor.setHandler([&](const RawInputEvent &event) { events.push_back(event); });
    monitor.press(VirtualKeyCode::rightCommand);
    EXPECT_TRUE(events.empty()) << "nothing before start";
    ASSERT_TRUE(monitor.start());

    monitor.press(VirtualKeyCode::rightCommand);
    clock.advance(0.005);
    monitor.press(VirtualKeyCode::rightCommand);
    monitor.click(4);
    monitor.press(8, "c");
    monitor.release(VirtualKeyCode::rightCommand);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].modifiers, 0u) << "a modifier's own press comes before its flag";
    EXPECT_FALSE(events[0].isRepeat);
    EXPECT_TRUE(events[1].isRepeat);
    EXPECT_NEAR(events[1].time - events[0].time, 0.005, 1e-9);
    EXPECT_EQ(events[2].kind, RawInputEvent::Kind::buttonPress);
    EXPECT_EQ(events[2].button, 4);
    EXPECT_EQ(events[2].modifiers, EventFlag::command);
    EXPECT_EQ(events[3].text, "c");
    EXPECT_EQ(events[4].kind, RawInputEvent::Kind::keyRelease);
    EXPECT_TRUE(monitor.isKeyDown(8));
    EXPECT_FALSE(monitor.isKeyDown(VirtualKeyCode::rightCommand));
    EXPECT_EQ(monitor.currentModifierFlags(), 0u);

    monitor.stop();
    EXPECT_FALSE(monitor.isKeyDown(8)) << "a stopped monitor forgets";
    monitor.setStartable(false);
    EXPECT_FALSE(monitor.start());
}

} // namespace
} // namespace pellora
