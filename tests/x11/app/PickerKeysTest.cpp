// The picker's keys on a real X server, typed by xdotool while the picker window has the
// keyboard: a tap acts once, a held arrow moves the selection at the desktop's repeat rate and
// keeps the picker open, and no key of the picker is grabbed from other applications, open or
// closed; another program's window taking the focus still closes the picker.
#include "app/controller/ControllerFixture.h"
#include "app/PickerPopover.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/hotkeys/X11HotKeyCenter.h"
#include "platform/keyboard/X11Keyboard.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <iostream>
#include <gtest/gtest.h>

namespace pellora {
namespace {

// Whether another client could grab the key without modifiers now.
bool anotherClientCanGrab(const char *keysym)
{
    return test::anotherClientCanGrab(PELLORA_GRAB_HOLDER, keysym, 0);
}

class PickerKeysTest : public test::ControllerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11HotKeys.isAvailable());
        viewModel->setIsHoldToOpenEnabled(false);
        viewModel->setVisibleMenuItemCount(50);
        QList<ClipboardItem> clips;
        for (int i = 0; i < 50; ++i)
            clips.append(textItem(u"clip %1"_qs.arg(i)));
        viewModel->setClips(clips);
        viewModel->refreshVisibleClips();
        controller.reset();
        controller = std::make_unique<ClipboardMenuController>(
            *viewModel, *paster, servicesWith(systemClock, scheduler, &x11HotKeys, &x11Keyboard),
            true, true);
        openPicker();
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return controller->popover() && controller->popover()->isActiveWindow(); }));
    }

    void TearDown() override { controller.reset(); }

    SystemClock systemClock;
    QtScheduler scheduler;
    X11HotKeyCenter x11HotKeys;
    X11Keyboard x11Keyboard;
};

TEST_F(PickerKeysTest, ATapActsOnceAndAHeldArrowRepeatsAtTheDesktopsRate)
{
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"Down"_qs}));
    ASSERT_TRUE(test::processEventsUntil([&] { return viewModel->selectedClipIndex() > 0; }));
    test::processEventsUntil([] { return false; }, 0.3);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1) << "the focused picker did not act a second time";

    const KeyRepeatTiming timing = x11Keyboard.keyRepeatTiming();
    const int start = viewModel->selectedClipIndex();
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(test::xdotool({u"keydown"_qs, u"Down"_qs}));
    test::processEventsUntil([] { return false; }, timing.delay + 10 * timing.interval);
    ASSERT_TRUE(test::xdotool({u"keyup"_qs, u"Down"_qs}));
    const double seconds = held.nsecsElapsed() / 1e9;
    test::processEventsUntil([] { return false; }, 0.3);
    const int moved = viewModel->selectedClipIndex() - start;
    // The press itself, then one step after the delay and one per interval while held.
    const int expected = 2 + int((seconds - timing.delay) / timing.interval);
    std::cout << "held " << seconds << " s, delay " << timing.delay << " s, interval "
              << timing.interval << " s: moved " << moved << ", at most " << expected << "\n";
    // A loaded machine runs the repeat's timer late; the steps never come faster.
    EXPECT_GE(moved, 2) << "the repeat ran";
    EXPECT_LE(moved, expected) << "no faster than the desktop repeats";
    EXPECT_TRUE(controller->isMenuPresented()) << "holding a key does not close the picker";
    const int afterRelease = viewModel->selectedClipIndex();
    test::processEventsUntil([] { return false; }, 0.3);
    EXPECT_EQ(viewModel->selectedClipIndex(), afterRelease) << "letting go stops the repeat";
}

TEST_F(PickerKeysTest, ThePickerGrabsNoneOfItsKeysOpenOrClosed)
{
    for (const char *key : {"Return", "Down", "1", "Escape", "space"})
        EXPECT_TRUE(anotherClientCanGrab(key)) << key << " is grabbed while open";
    ASSERT_TRUE(test::xdotool({u"key"_qs, u"Escape"_qs}));
    ASSERT_TRUE(test::processEventsUntil([&] { return !controller->isMenuPresented(); }));
    for (const char *key : {"Return", "Down", "1", "Escape", "space"})
        EXPECT_TRUE(anotherClientCanGrab(key)) << key << " is still grabbed";
}

TEST_F(PickerKeysTest, AnotherProgramsWindowTakingTheFocusClosesThePicker)
{
    QProcess other;
    other.start(PELLORA_PASTE_TARGET, {QString()});
    ASSERT_TRUE(other.waitForStarted(10000));
    applications.bringToFront(editor); // as the window manager reports it now
    EXPECT_TRUE(test::processEventsUntil([&] { return !controller->isMenuPresented(); }, 10));
    test::stopProcess(other);
}

} // namespace
} // namespace pellora
