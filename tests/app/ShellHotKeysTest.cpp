// The shell's hot keys over the in-memory hot-key center: registration at start and its
// messages, the shortcut swap with its rollback, dispatch by id and dropped repeats; and the
// picker's keys per mode.
#include "app/ShellHotKeys.h"
#include "app/HotKeyMessages.h"
#include "app/PickerInteractionHotKeys.h"
#include "platform/hotkeys/InMemoryHotKeyCenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

using Entry = InMemoryHotKeyCenter::Entry;

const GlobalShortcut superV{VirtualKeyCode::v, HotKeyModifier::control, "V"};
const GlobalShortcut ctrlShiftV{VirtualKeyCode::v, HotKeyModifier::command | HotKeyModifier::shift,
                                "V"};
constexpr quint32 pasteNext = ShellHotKeys::pasteNextModifiers;

class ShellHotKeysTest : public ::testing::Test {
protected:
    InMemoryHotKeyCenter center;
    std::vector<HotKeyCenter::HotKeyId> pressed;
    ShellHotKeys hotKeys{center, [this](HotKeyCenter::HotKeyId id) { pressed.push_back(id); }};
};

TEST_F(ShellHotKeysTest, TheOpenPickerShortcutAndPasteNextAreRegisteredAndDispatchedById)
{
    EXPECT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    EXPECT_EQ(hotKeys.registerPasteNext(), std::nullopt);
    EXPECT_EQ(center.registrations(), (std::vector<Entry>{{1, 9, 0x1000}, {3, 9, 6400}}));

    center.press(9, 0x1000);
    center.press(9, 6400);
    center.press(9, 0x1000, true); // X11's repeat of a held key
    center.press(9, HotKeyModifier::command);
    EXPECT_EQ(pressed, (std::vector<HotKeyCenter::HotKeyId>{1, 3}));
}

// The keys are grabbed before there is a picker to open: what is pressed meanwhile waits for
// the handler, in order, without repeats, and then presses go straight to it.
TEST(ShellHotKeysBeforeTheInterfaceTest, PressesWaitForTheHandlerInOrder)
{
    InMemoryHotKeyCenter center;
    ShellHotKeys hotKeys{center};
    ASSERT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    ASSERT_EQ(hotKeys.registerPasteNext(), std::nullopt);
    center.press(9, 0x1000);
    center.press(9, 0x1000, true);
    center.press(9, pasteNext);

    std::vector<HotKeyCenter::HotKeyId> pressed;
    hotKeys.setHandler([&](HotKeyCenter::HotKeyId id) { pressed.push_back(id); });
    EXPECT_EQ(pressed, (std::vector<HotKeyCenter::HotKeyId>{1, 3}));
    center.press(9, 0x1000);
    EXPECT_EQ(pressed, (std::vector<HotKeyCenter::HotKeyId>{1, 3, 1}));
    // Given again, a handler finds nothing left over.
    hotKeys.setHandler([&](HotKeyCenter::HotKeyId id) { pressed.push_back(id); });
    EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(ShellHotKeysTest, ACombinationHeldElsewhereGivesTheMessageAndLeavesTheOtherWorking)
{
    center.holdElsewhere(9, 0x1000);
    center.holdElsewhere(9, pasteNext);
    EXPECT_EQ(hotKeys.registerOpenPicker(superV),
              "Super+V could not be registered (error 10). It may be reserved by Linux or "
              "another app. Try Alt+Super+V, Ctrl+Super+V, or another shortcut.");
    EXPECT_EQ(hotKeys.registerPasteNext(),
              "Paste Next (Ctrl+Alt+Super+V) could not be registered (error 10). Another app "
              "may own it.");
    EXPECT_FALSE(hotKeys.hasOpenPickerHotKey());

    center.releaseElsewhere(9, pasteNext);
    EXPECT_EQ(hotKeys.registerPasteNext(), std::nullopt);
    center.press(9, pasteNext);
    EXPECT_EQ(pressed, (std::vector<HotKeyCenter::HotKeyId>{3}));
}

TEST(HotKeyMessages, NameKeysTheLinuxWayAndWriteSignedErrorNumbers)
{
    EXPECT_EQ(hotKeyRegistrationMessage(HotKeyModifier::command | HotKeyModifier::shift, "v", -2),
              "Ctrl+Shift+V could not be registered (error -2). It may be reserved by Linux or "
              "another app. Try Alt+Super+V, Ctrl+Super+V, or another shortcut.");
    EXPECT_EQ(hotKeyHandlerMessage(-1), "Pellora could not install its keyboard handler (error "
                                        "-1). The tray icon remains available.");
    EXPECT_EQ(shortcutSwapReleaseMessage(-4, 0),
              "The previous shortcut could not be released (error -4). No setting was changed.");
    EXPECT_EQ(shortcutSwapReleaseMessage(10, -4),
              "The previous shortcut could not be released (error 10). No setting was changed. "
              "The candidate shortcut also could not be released (error -4).");
}

TEST_F(ShellHotKeysTest, ASwapRegistersTheCandidateBeforeReleasingTheOldOne)
{
    ASSERT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    const int attempts = center.registrationAttempts();

    EXPECT_EQ(hotKeys.applyRequestedGlobalShortcut(superV, superV),
              (ShellHotKeys::SwapOutcome{true, {}}));
    EXPECT_EQ(center.registrationAttempts(), attempts) << "the same shortcut is not registered";

    EXPECT_EQ(hotKeys.applyRequestedGlobalShortcut(ctrlShiftV, superV),
              (ShellHotKeys::SwapOutcome{true, {}}));
    EXPECT_EQ(center.registrations(),
              (std::vector<Entry>{{2, 9, HotKeyModifier::command | HotKeyModifier::shift}}));
    center.press(9, HotKeyModifier::command | HotKeyModifier::shift);
    EXPECT_EQ(pressed, (std::vector<HotKeyCenter::HotKeyId>{2}));
}

TEST_F(ShellHotKeysTest, ACandidateThatCannotBeRegisteredIsRejectedAndTheOldOneStays)
{
    ASSERT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    center.holdElsewhere(9, HotKeyModifier::command | HotKeyModifier::shift);
    const ShellHotKeys::SwapOutcome outcome =
        hotKeys.applyRequestedGlobalShortcut(ctrlShiftV, superV);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message,
              "Ctrl+Shift+V could not be registered (error 10). It may be reserved by Linux or "
              "another app. Try Alt+Super+V, Ctrl+Super+V, or another shortcut.");
    EXPECT_EQ(center.registrations(), (std::vector<Entry>{{1, 9, 0x1000}}));
}

TEST_F(ShellHotKeysTest, WhenTheOldOneCannotBeReleasedTheCandidateIsReleasedAgain)
{
    ASSERT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    center.failReleaseOf(1, 10);
    const ShellHotKeys::SwapOutcome outcome =
        hotKeys.applyRequestedGlobalShortcut(ctrlShiftV, superV);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message,
              "The previous shortcut could not be released (error 10). No setting was changed.");
    EXPECT_EQ(center.registrations(), (std::vector<Entry>{{1, 9, 0x1000}}));

    // A later swap still replaces the old registration it kept.
    EXPECT_TRUE(hotKeys.applyRequestedGlobalShortcut(ctrlShiftV, superV).saved);
    EXPECT_EQ(center.registrations().size(), 1u);
    EXPECT_EQ(center.registrations().front().id, 2u);
}

TEST_F(ShellHotKeysTest, WithoutAnOpenPickerHotKeyASwapOnlyRegisters)
{
    center.holdElsewhere(9, 0x1000);
    ASSERT_NE(hotKeys.registerOpenPicker(superV), std::nullopt);
    EXPECT_FALSE(hotKeys.applyRequestedGlobalShortcut(superV, superV).saved);
    EXPECT_TRUE(hotKeys.applyRequestedGlobalShortcut(ctrlShiftV, superV).saved);
    EXPECT_TRUE(hotKeys.hasOpenPickerHotKey());
}

TEST_F(ShellHotKeysTest, WhileTheRecorderListensTheShortcutIsFreeAndComesBackAfterwards)
{
    ASSERT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    ASSERT_EQ(hotKeys.registerPasteNext(), std::nullopt);
    hotKeys.suspendOpenPicker();
    EXPECT_FALSE(hotKeys.hasOpenPickerHotKey());
    EXPECT_EQ(center.registrations(), (std::vector<Entry>{{3, 9, pasteNext}}));
    center.press(9, 0x1000);
    EXPECT_TRUE(pressed.empty()) << "the recorder gets the combination";

    EXPECT_EQ(hotKeys.resumeOpenPicker(superV), std::nullopt);
    center.press(9, 0x1000);
    EXPECT_EQ(pressed, (std::vector<HotKeyCenter::HotKeyId>{1}));
    // Resuming what was never suspended registers nothing twice.
    const int attempts = center.registrationAttempts();
    EXPECT_EQ(hotKeys.resumeOpenPicker(superV), std::nullopt);
    EXPECT_EQ(center.registrationAttempts(), attempts);

    // Taken by another program meanwhile: the message, and the tray still opens the picker.
    hotKeys.suspendOpenPicker();
    center.holdElsewhere(9, 0x1000);
    EXPECT_TRUE(hotKeys.resumeOpenPicker(superV).has_value());
    EXPECT_FALSE(hotKeys.hasOpenPickerHotKey());
}

TEST(PickerKeys, EachModeHasItsKeysAndAPressIsFoundByItsExactModifiers)
{
    const std::vector<HotKeyBinding> normal =
        pickerInteractionHotKeys(PickerKeyMode::normal, std::nullopt);
    ASSERT_EQ(normal.size(), 9u * 3 + 5 + 6);
    EXPECT_EQ(normal[0], (HotKeyBinding{101, 18, 0}));
    EXPECT_EQ(normal[1], (HotKeyBinding{251, 18, 2048}));
    EXPECT_EQ(normal[8], (HotKeyBinding{105, 23, 0})) << "5 lies on key 23";
    EXPECT_EQ(normal[17], (HotKeyBinding{259, 25, 2048}));
    EXPECT_EQ(normal[18], (HotKeyBinding{201, 83, 0}));
    EXPECT_EQ(normal[26], (HotKeyBinding{209, 92, 0}));
    const std::vector<HotKeyBinding> tail(normal.begin() + 27, normal.end());
    EXPECT_EQ(tail, (std::vector<HotKeyBinding>{{301, 126, 0},
                                                {302, 125, 0},
                                                {303, 36, 0},
                                                {304, 76, 0},
                                                {305, 53, 0},
                                                {306, 36, 512},
                                                {307, 8, 256},
                                                {308, 35, 256},
                                                {309, 51, 256},
                                                {310, 40, 256},
                                                {311, 49, 0}}));

    const std::vector<HotKeyBinding> holding =
        pickerInteractionHotKeys(PickerKeyMode::normal, HotKeyModifier::command);
    ASSERT_EQ(holding.size(), normal.size() + 5);
    EXPECT_EQ(holding[32], (HotKeyBinding{301, 126, 256}));
    EXPECT_EQ(holding[36], (HotKeyBinding{305, 53, 256}));

    EXPECT_EQ(pickerInteractionHotKeys(PickerKeyMode::restricted, std::nullopt),
              (std::vector<HotKeyBinding>{{305, 53, 0}}));
    EXPECT_EQ(pickerInteractionHotKeys(PickerKeyMode::restricted, HotKeyModifier::option),
              (std::vector<HotKeyBinding>{{305, 53, 0}, {305, 53, 2048}}));
    EXPECT_TRUE(pickerInteractionHotKeys(PickerKeyMode::handledByPicker, 256u).empty());

    struct Lookup {
        PickerKeyMode mode;
        std::optional<quint32> hold;
        quint32 keyCode;
        quint32 modifiers;
        std::optional<HotKeyCenter::HotKeyId> id;
    };
    const Lookup lookups[] = {
        {PickerKeyMode::normal, std::nullopt, 19, 0, 102},
        {PickerKeyMode::normal, std::nullopt, 19, HotKeyModifier::option, 252},
        {PickerKeyMode::normal, std::nullopt, 19, HotKeyModifier::command, std::nullopt},
        {PickerKeyMode::normal, std::nullopt, 36, HotKeyModifier::shift, 306},
        {PickerKeyMode::normal, std::nullopt, 125, HotKeyModifier::command, std::nullopt},
        {PickerKeyMode::normal, HotKeyModifier::command, 125, HotKeyModifier::command, 302},
        {PickerKeyMode::normal, std::nullopt, 0 /* A */, 0, std::nullopt},
        {PickerKeyMode::restricted, std::nullopt, 36, 0, std::nullopt},
        {PickerKeyMode::handledByPicker, std::nullopt, 53, 0, std::nullopt},
    };
    for (const Lookup &l : lookups)
        EXPECT_EQ(pickerKeyId(l.mode, l.hold, l.keyCode, l.modifiers), l.id)
            << l.keyCode << " with " << l.modifiers;

    for (const HotKeyCenter::HotKeyId id : {301, 302, 303, 304, 305, 251, 259})
        EXPECT_TRUE(isTakenWhileTriggerHeld(id)) << id;
    for (const HotKeyCenter::HotKeyId id : {101, 201, 306, 307, 308, 309, 310, 311})
        EXPECT_FALSE(isTakenWhileTriggerHeld(id)) << id;

    EXPECT_EQ(pickerItemNumber(101), 1);
    EXPECT_EQ(pickerItemNumber(209), 9);
    EXPECT_EQ(pickerItemNumber(255), 5);
    EXPECT_EQ(pickerItemNumber(301), std::nullopt);
    EXPECT_EQ(pickerItemNumber(110), std::nullopt);
}

TEST_F(ShellHotKeysTest, ReleasingEverythingLetsGoOfBothGlobalKeys)
{
    ASSERT_EQ(hotKeys.registerOpenPicker(superV), std::nullopt);
    ASSERT_EQ(hotKeys.registerPasteNext(), std::nullopt);
    hotKeys.releaseAll();
    EXPECT_TRUE(center.registrations().empty());
    EXPECT_FALSE(hotKeys.hasOpenPickerHotKey());
}

} // namespace
} // namespace pellora
