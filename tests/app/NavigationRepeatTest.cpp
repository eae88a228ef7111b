// The repeat of a held Up or Down key on the manual clock: when it steps and when it stops.
#include "app/NavigationRepeat.h"
#include "platform/clock/ManualClock.h"
#include "platform/keyboard/RecordingKeyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

class NavigationRepeatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyboard.setKeyRepeatTiming({0.5, 0.04});
        keyboard.setKeyDown(VirtualKeyCode::downArrow, true);
    }

    void startRepeat()
    {
        repeat.start(
            VirtualKeyCode::downArrow, [this] { return pickerOpen; },
            [this] { steps.push_back(clock.monotonicSeconds() - start); });
    }

    ManualClock clock;
    double start = clock.monotonicSeconds();
    RecordingKeyboard keyboard{clock};
    NavigationRepeat repeat{clock, keyboard};
    bool pickerOpen = true;
    std::vector<double> steps;
};

TEST_F(NavigationRepeatTest, AHeldKeyStepsAfterTheDelayThenAtTheIntervalUntilItIsLetGo)
{
    startRepeat();
    clock.advance(0.499);
    EXPECT_TRUE(steps.empty()) << "nothing before the repeat delay";
    clock.advance(0.081);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[0], 0.5, 1e-9);
    EXPECT_NEAR(steps[1], 0.54, 1e-9);
    EXPECT_NEAR(steps[2], 0.58, 1e-9);

    keyboard.setKeyRepeatTiming({0.5, 0.1}); // read again before each wait
    clock.advance(0.04);
    clock.advance(0.1);
    EXPECT_NEAR(steps.back(), 0.72, 1e-9);

    keyboard.setKeyDown(VirtualKeyCode::downArrow, false);
    clock.advance(1.0);
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_FALSE(repeat.isRunning());
}

TEST_F(NavigationRepeatTest, ItStopsWhenThePickerClosesOrIsCancelledAndANewPressReplacesIt)
{
    startRepeat();
    clock.advance(0.54);
    pickerOpen = false;
    clock.advance(1.0);
    EXPECT_EQ(steps.size(), 2u);

    pickerOpen = true;
    steps.clear();
    start = clock.monotonicSeconds();
    startRepeat();
    clock.advance(0.3);
    startRepeat(); // another press: the delay starts again
    clock.advance(0.3);
    EXPECT_TRUE(steps.empty());
    clock.advance(0.2);
    EXPECT_EQ(steps.size(), 1u);
    repeat.cancel();
    clock.advance(1.0);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(NavigationRepeatTest, AKeyLetGoBeforeTheDelayNeverSteps)
{
    startRepeat();
    clock.advance(0.2);
    keyboard.setKeyDown(VirtualKeyCode::downArrow, false);
    clock.advance(1.0);
    EXPECT_TRUE(steps.empty());
}

} // namespace
} // namespace pellora
