// The Ctrl double tap and hold to open, on the manual clock with a key monitor the test drives.
#include "app/triggers/ModifierTriggers.h"

#include "app/triggers/PickerRecorder.h"
#include "platform/keymonitor/InMemoryKeyMonitor.h"
#include "viewmodel/ViewModelFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pellora {
namespace {

constexpr quint32 leftCtrl = 55;
constexpr quint32 rightCtrl = VirtualKeyCode::rightCommand;
constexpr quint32 leftAlt = 58;
constexpr quint32 rightAlt = VirtualKeyCode::rightOption;
constexpr quint32 keyC = 8;

class ModifierTriggersTest : public viewmodeltest::ViewModelTest {
protected:
    ModifierTriggersTest()
    {
        keys.setHandler([this](const RawInputEvent &event) { triggers.handleInputEvent(event); });
        keys.start();
        triggers.start();
        takeEvents();
    }

    // Moves the clock to `seconds` after the test began.
    void at(double seconds) { clock.advance(start + seconds - clock.monotonicSeconds()); }

    ViewModel &model = makeViewModel();
    InMemoryKeyMonitor keys{clock};
    test::PickerRecorder picker;
    const double start = clock.monotonicSeconds();
    ModifierTriggers triggers{model, keys, clock, clock, &analytics, picker.controls()};
};

// Each tap of Ctrl as (pressed at, released at), in seconds.
struct TapCase {
    const char *name;
    std::vector<std::pair<double, double>> taps;
    int opens;
};

TEST_F(ModifierTriggersTest, DoubleTapTiming)
{
    const std::vector<TapCase> cases{
        {"two short taps, releases 0.2 s apart", {{0.0, 0.1}, {0.2, 0.3}}, 1},
        {"releases 0.5 s apart", {{0.0, 0.1}, {0.4, 0.6}}, 0},
        {"a tap, then one too late, then one in time", {{0.0, 0.1}, {0.5, 0.6}, {0.7, 0.8}}, 1},
        {"taps of 5 ms", {{0.0, 0.005}, {0.1, 0.105}}, 1},
        {"first press 0.4 s long", {{0.0, 0.4}, {0.5, 0.6}}, 0},
        {"a long press clears a waiting tap", {{0.0, 0.1}, {0.2, 0.6}, {0.7, 0.8}}, 0},
        {"the third tap starts a new pair", {{0.0, 0.1}, {0.2, 0.3}, {0.4, 0.5}}, 1},
    };
    viewModel->setIsHoldToOpenEnabled(false);
    for (const TapCase &tapCase : cases) {
        SCOPED_TRACE(tapCase.name);
        picker = {};
        const double began = clock.monotonicSeconds() - start + 5.0;
        for (const auto &[pressed, released] : tapCase.taps) {
            at(began + pressed);
            keys.press(leftCtrl);
            at(began + released);
            keys.release(leftCtrl);
            picker.presented = false; // the picker of a pair is closed before the next one
        }
        at(began + 2.0);
        EXPECT_EQ(picker.shows, tapCase.opens);
    }
}

TEST_F(ModifierTriggersTest, AnyOtherKeyOrButtonBetweenTheTapsCancelsThem)
{
    viewModel->setIsHoldToOpenEnabled(false);
    const std::vector<std::pair<const char *, std::function<void()>>> cases{
        {"Ctrl+C",
         [&] {
             keys.press(keyC);
             keys.release(keyC);
         }},
        {"a click", [&] { keys.click(1); }},
        {"a scroll", [&] { keys.click(5); }},
        {"Shift",
         [&] {
             keys.press(56);
             keys.release(56);
         }},
        {"a key in a window of ours",
         [&] {
             keys.press(keyC, u"c"_qs, true);
             keys.release(keyC);
         }},
        {"a hot key", [&] { triggers.interrupt(); }},
    };
    for (const auto &[name, between] : cases) {
        SCOPED_TRACE(name);
        const double began = clock.monotonicSeconds() - start + 5.0;
        at(began);
        keys.press(leftCtrl);
        at(began + 0.05);
        between();
        keys.release(leftCtrl);
        at(began + 0.15);
        keys.press(leftCtrl);
        at(began + 0.2);
        keys.release(leftCtrl);
        at(began + 1.0);
        EXPECT_EQ(picker.shows, 0);
    }
}

TEST_F(ModifierTriggersTest, DoubleTapOpensWithSearchOrClosesAnOpenPickerReturningFocus)
{
    viewModel->setIsHoldToOpenEnabled(false);
    keys.press(rightCtrl);
    keys.release(rightCtrl);
    at(0.1);
    keys.press(leftCtrl);
    keys.release(leftCtrl);
    ASSERT_EQ(picker.shows, 1);
    EXPECT_TRUE(triggers.openedFromCommandDoubleTap());
    EXPECT_FALSE(triggers.openedFromHold());
    const std::vector<viewmodeltest::Event> events = takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, u"picker_session"_qs);
    EXPECT_EQ(events.back().parameters.value(u"trigger"_qs), u"command_double_tap"_qs);

    at(1.0);
    keys.press(leftCtrl);
    keys.release(leftCtrl);
    at(1.1);
    keys.press(leftCtrl);
    keys.release(leftCtrl);
    EXPECT_EQ(picker.shows, 1);
    EXPECT_EQ(picker.closes, std::vector<bool>{true});
}

TEST_F(ModifierTriggersTest, HoldDelayIsClampedAndTruncated)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, int>> cases{{0.1, 200},    {0.2, 200},       {0.35, 350},
                                                    {0.5555, 555}, {2.0, 2000},      {5.0, 2000},
                                                    {-1.0, 200},   {notANumber, 200}};
    for (const auto &[seconds, milliseconds] : cases)
        EXPECT_EQ(ModifierTriggers::holdDelayMilliseconds(seconds), milliseconds) << seconds;

    // The clamped delay is what the hold waits for.
    for (const auto &[setting, opensAfter] : {std::pair{0.1, 0.2}, std::pair{5.0, 2.0}}) {
        SCOPED_TRACE(setting);
        viewModel->setCommandHoldDelay(setting);
        picker = {};
        keys.press(leftCtrl);
        clock.advance(opensAfter - 0.001);
        EXPECT_EQ(picker.shows, 0);
        clock.advance(0.002);
        EXPECT_EQ(picker.shows, 1);
        keys.release(leftCtrl);
        clock.advance(1.0);
    }
}

TEST_F(ModifierTriggersTest, HoldOpensAfterTheDelayAndReleasingClosesReturningFocus)
{
    keys.press(leftCtrl);
    clock.advance(0.3);
    keys.release(leftCtrl);
    clock.advance(1.0);
    EXPECT_EQ(picker.shows, 0) << "released before the delay";

    keys.press(leftCtrl);
    clock.advance(0.35);
    ASSERT_EQ(picker.shows, 1);
    EXPECT_TRUE(triggers.openedFromHold());
    EXPECT_EQ(takeEvents().back().parameters.value(u"trigger"_qs), u"hold"_qs);
    clock.advance(1.0);
    keys.release(leftCtrl);
    EXPECT_EQ(picker.closes, std::vector<bool>{true});
    EXPECT_EQ(picker.triggerHeld, (std::vector<bool>{true, false, true, false}))
        << "the picker is told of every press and release of the trigger";
}

TEST_F(ModifierTriggersTest, AHoldOpenedPickerStaysOpenInAccessibilityMode)
{
    viewModel->setAccessibilityModeEnabled(true);
    keys.press(leftCtrl);
    clock.advance(0.4);
    ASSERT_EQ(picker.shows, 1);
    EXPECT_FALSE(triggers.openedFromHold());
    keys.release(leftCtrl);
    clock.advance(0.1);
    EXPECT_TRUE(picker.closes.empty());
}

TEST_F(ModifierTriggersTest, ReleasingAfterThePickerClosedOtherwiseClosesNothing)
{
    keys.press(leftCtrl);
    clock.advance(0.4);
    ASSERT_EQ(picker.shows, 1);
    picker.presented = false; // an item was chosen
    clock.advance(0.1);
    keys.release(leftCtrl);
    EXPECT_TRUE(picker.closes.empty());
}

TEST_F(ModifierTriggersTest, AnyOtherKeyOrButtonWhileHeldCancelsTheHoldUntilPressedAgain)
{
    const std::vector<std::pair<const char *, std::function<void()>>> cases{
        {"Ctrl+C",
         [&] {
             keys.press(keyC, u"c"_qs);
             keys.release(keyC);
         }},
        {"Ctrl+click", [&] { keys.click(1); }},
        {"Ctrl+scroll", [&] { keys.click(4); }},
    };
    for (const auto &[name, during] : cases) {
        SCOPED_TRACE(name);
        picker = {};
        keys.press(leftCtrl);
        clock.advance(0.1);
        during();
        clock.advance(2.0);
        EXPECT_EQ(picker.shows, 0);
        keys.release(leftCtrl);
        clock.advance(0.5);
        keys.press(leftCtrl);
        clock.advance(0.4);
        EXPECT_EQ(picker.shows, 1) << "a new hold opens";
        keys.release(leftCtrl);
        clock.advance(0.5);
    }
}

TEST_F(ModifierTriggersTest, TriggerKeysAreToldApartBySideOnlyForTheRightSideChoices)
{
    struct Case {
        HoldTriggerKey trigger;
        quint32 key;
        bool opens;
    };
    const std::vector<Case> cases{
        {HoldTriggerKey::rightOption, leftAlt, false},
        {HoldTriggerKey::rightOption, rightAlt, true},
        {HoldTriggerKey::option, leftAlt, true},
        {HoldTriggerKey::option, rightAlt, true},
        {HoldTriggerKey::rightCommand, leftCtrl, false},
        {HoldTriggerKey::rightCommand, rightCtrl, true},
        {HoldTriggerKey::control, 59, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testing::Message()
                     << rawValue(testCase.trigger).toStdString() << " " << testCase.key);
        viewModel->setHoldTriggerKey(testCase.trigger);
        picker = {};
        keys.press(testCase.key);
        clock.advance(0.5);
        EXPECT_EQ(picker.shows, testCase.opens ? 1 : 0);
        keys.release(testCase.key);
        clock.advance(0.5);
    }
}

TEST_F(ModifierTriggersTest, HoldToOpenSwitchedOffDoesNothingAndEndsAHoldAtTheNextSample)
{
    viewModel->setIsHoldToOpenEnabled(false);
    keys.press(leftCtrl);
    clock.advance(1.0);
    keys.release(leftCtrl);
    EXPECT_EQ(picker.shows, 0);

    viewModel->setIsHoldToOpenEnabled(true);
    keys.press(leftCtrl);
    clock.advance(0.1);
    ASSERT_TRUE(triggers.isTriggerModifierHeld());
    viewModel->setIsHoldToOpenEnabled(false);
    clock.advance(ModifierTriggers::pollInterval);
    EXPECT_FALSE(triggers.isTriggerModifierHeld());
    EXPECT_FALSE(triggers.isHoldTimerRunning());
    clock.advance(1.0);
    EXPECT_EQ(picker.shows, 0);
}

} // namespace
} // namespace pellora
