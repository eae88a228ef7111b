// The real application with its widgets on the accessibility bus: the settings window comes back
// from the taskbar by every way of opening it, and its segmented buttons are worked through the
// bus as a screen reader works them, as the keyboard and the mouse do.
#include "e2e/support/AccessibleApplication.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/DesktopProgram.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::processEventsUntil;
using test::xdotool;

const QString settingsTitle = u"Pellora Settings"_qs;

// The settings window's X id; empty while none is mapped.
QString settingsWindow()
{
    return e2e::xdotoolOutput({u"search"_qs, u"--name"_qs, u"^Pellora Settings$"_qs})
        .split(u'\n')
        .value(0);
}

// Whether the window manager has the window minimized (hidden in the taskbar).
bool isMinimized(const QString &window)
{
    QProcess xprop;
    xprop.start(u"xprop"_qs, {u"-id"_qs, window, u"_NET_WM_STATE"_qs});
    xprop.waitForFinished(5000);
    return xprop.readAllStandardOutput().contains("_NET_WM_STATE_HIDDEN");
}

// The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW).
QString activeWindow()
{
    return e2e::xdotoolOutput({u"getactivewindow"_qs});
}

class WindowsAndControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(accessibility.isOn()) << "the accessibility bus cannot be switched on";
        app.showWidgetsOnTheAccessibilityBus();
        ASSERT_TRUE(app.start());
    }

    // Ctrl+S in the picker: the settings window, with the keyboard.
    ::testing::AssertionResult openSettingsWithCtrlS()
    {
        if (auto opened = e2e::openPickerWithShortcut(); !opened)
            return opened;
        if (auto pressed = xdotool({u"key"_qs, u"ctrl+s"_qs}); !pressed)
            return pressed;
        return e2e::waitForFocusedWindow(settingsTitle);
    }

    // The picker's "Open Settings" button, pressed over the accessibility bus.
    ::testing::AssertionResult openSettingsWithTheButton()
    {
        if (auto opened = e2e::openPickerWithShortcut(); !opened)
            return opened;
        e2e::AccessibleApplication picker(app.processId());
        const std::optional<AccessibleRef> button = picker.waitFor({}, u"Open Settings"_qs);
        if (!button)
            return ::testing::AssertionFailure()
                   << "no \"Open Settings\" button: " << picker.describeShowingElements();
        if (!picker.press(*button))
            return ::testing::AssertionFailure() << "\"Open Settings\" could not be pressed";
        return e2e::waitForFocusedWindow(settingsTitle);
    }

    e2e::AccessibilityBusSwitch accessibility;
    e2e::AppUnderTest app;
};

TEST_F(WindowsAndControlsTest, AMinimizedSettingsWindowComesBackByEachWayOfOpeningIt)
{
    ASSERT_TRUE(openSettingsWithCtrlS());
    const QString window = settingsWindow();
    ASSERT_FALSE(window.isEmpty());
    const std::pair<const char *, std::function<::testing::AssertionResult()>> ways[] = {
        {"Ctrl+S in the picker", [this] { return openSettingsWithCtrlS(); }},
        {"the picker's Open Settings button", [this] { return openSettingsWithTheButton(); }},
    };
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(xdotool({u"windowminimize"_qs, u"--sync"_qs, window}));
        ASSERT_TRUE(processEventsUntil([&] { return isMinimized(window); }, 10));
        // The window manager has given the keyboard elsewhere, as it does after a minimize:
        // the picker opened next keeps it.
        ASSERT_TRUE(processEventsUntil([&] { return activeWindow() != window; }, 10));
        EXPECT_TRUE(open());
        EXPECT_FALSE(isMinimized(window)) << "the settings window stays minimized";
        EXPECT_EQ(settingsWindow(), window) << "one settings window, the same one";
    }
}

// A segment's default action over the bus is its toggle, which turns it on without a click:
// the choice is made all the same, and stored.
TEST_F(WindowsAndControlsTest, TheAppearanceSegmentsArePressedOverTheAccessibilityBus)
{
    ASSERT_TRUE(openSettingsWithCtrlS());
    e2e::AccessibleApplication settings(app.processId());
    for (const QString &choice : {u"Dark"_qs, u"Light"_qs, u"System"_qs}) {
        SCOPED_TRACE(choice.toStdString());
        const std::optional<AccessibleRef> segment = settings.waitFor({}, choice);
        ASSERT_TRUE(segment) << settings.describeShowingElements();
        ASSERT_TRUE(settings.press(*segment));
        EXPECT_TRUE(processEventsUntil(
            [&] {
                return app.storedText(u"settings.appearanceMode"_qs) == choice.toLower();
            },
            10))
            << app.storedText(u"settings.appearanceMode"_qs).value_or(u"(none)"_qs).toStdString();
    }

    // History's item size, a row further down the sidebar.
    const std::optional<AccessibleRef> history = settings.waitFor({}, u"History"_qs);
    ASSERT_TRUE(history);
    ASSERT_TRUE(settings.press(*history));
    const std::optional<AccessibleRef> size = settings.waitFor({}, u"25 MB"_qs);
    ASSERT_TRUE(size) << settings.describeShowingElements();
    ASSERT_TRUE(settings.press(*size));
    EXPECT_TRUE(processEventsUntil(
        [&] { return app.storedInteger(u"settings.maximumStoredBytes"_qs) == 26'214'400; }, 10));
}

} // namespace
} // namespace pellora
