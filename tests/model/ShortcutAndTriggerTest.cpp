#include "model/GlobalShortcut.h"
#include "model/HoldTriggerKey.h"
#include "model/ModifierDoubleTapRecognizer.h"
#include "platform/clock/ManualClock.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace HotKeyModifier;

TEST(GlobalShortcutTest, ValidationRulesAndTheirTexts)
{
    struct Case {
        quint32 keyCode;
        quint32 modifiers;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {9, 0, "Choose at least one modifier and one non-modifier key."},
        {9, 0x4000, "Choose at least one modifier and one non-modifier key."}, // meaningless bit
        {48, option, "Alt+Tab is reserved by the window switcher."},
        // Free on Linux desktops.
        {48, command, std::nullopt},
        {49, command, std::nullopt},
        {48, option | shift, std::nullopt},
        {49, option, std::nullopt},
        {9, shift, std::nullopt},
        {9, command | shift, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shortcutValidationMessage(c.keyCode, c.modifiers), c.message)
            << c.keyCode << " " << c.modifiers;
    }
}

TEST(GlobalShortcutTest, DisplayIsTheLinuxNamesInCtrlAltShiftSuperOrder)
{
    EXPECT_EQ(shortcutDisplayString(0x1B00), "Ctrl+Alt+Shift+Super+");
    EXPECT_EQ(shortcutDisplayString(0x900), "Ctrl+Alt+");
    EXPECT_EQ(shortcutDisplayString(0), "");
    EXPECT_EQ(shortcutDisplayString(0x4000 | shift), "Shift+");
    EXPECT_EQ((GlobalShortcut{9, command | shift, "v"}.displayString()), "Ctrl+Shift+V");
    EXPECT_EQ((GlobalShortcut{9, command | option | control, "V"}.displayString()),
              "Ctrl+Alt+Super+V");
}

TEST(GlobalShortcutTest, KeyLabelsOfNamedKeysAndTypedCharacters)
{
    struct Case {
        quint32 keyCode;
        QString characters;
        QString label;
    };
    const Case cases[] = {
        {36, "\r", "Return"}, {48, "\t", "Tab"}, {49, " ", "Space"}, {51, "\b", "Delete"},
        {123, "", "←"},       {124, "", "→"},    {125, "", "↓"},     {126, "", "↑"},
        {0, " a ", "A"},      {0, "   ", ""},    {0, "", ""},        {1, "ß", "SS"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyLabelForEvent({c.keyCode, c.characters, 0}), c.label) << c.keyCode;

    // Labels are stored: they must not depend on the user's locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(keyLabelForEvent({34, "i", 0}), "I");
    QLocale::setDefault(previous);
}

TEST(GlobalShortcutTest, ShortcutFromEventMapsEveryEventFlagToItsHotKeyBit)
{
    const std::optional<GlobalShortcut> returnShortcut =
        shortcutFromEvent({36, "\r", EventFlag::command});
    ASSERT_TRUE(returnShortcut);
    EXPECT_EQ(*returnShortcut, (GlobalShortcut{36, HotKeyModifier::command, "Return"}));

    const std::optional<GlobalShortcut> all =
        shortcutFromEvent({9, "v",
                           EventFlag::command | EventFlag::shift | EventFlag::option |
                               EventFlag::control | 0x10000 /* caps lock */});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->modifiers, 0x1B00u);
    EXPECT_EQ(all->keyLabel, "V");

    EXPECT_FALSE(shortcutFromEvent({36, "\r", 0}));
    EXPECT_FALSE(shortcutFromEvent({36, "\r", 0x10000}));
    EXPECT_FALSE(shortcutFromEvent({0, "  ", EventFlag::command}));
    // Not validated here: command with Tab is returned and refused by validation.
    EXPECT_TRUE(shortcutFromEvent({48, "\t", EventFlag::command}));
}

TEST(GlobalShortcutTest, JsonRoundTripAndStrictDecoding)
{
    const GlobalShortcut shortcut{9, 768, "V"};
    EXPECT_EQ(json::writeJson(toJson(shortcut), {.sortedKeys = true}),
              R"({"keyCode":9,"keyLabel":"V","modifiers":768})");
    EXPECT_EQ(globalShortcutFromJson(json::parseJson(R"({"keyCode":9,"modifiers":768,)"
                                                     R"("keyLabel":"V","extra":1})")),
              shortcut);
    EXPECT_EQ(globalShortcutFromJson(
                  json::parseJson(R"({"keyCode":4294967295,"modifiers":0,"keyLabel":""})")),
              (GlobalShortcut{4294967295u, 0, ""}));

    const char *invalid[] = {
        R"({"keyCode":9,"modifiers":768})",
        R"({"keyCode":9,"modifiers":768,"keyLabel":null})",
        R"({"keyCode":"9","modifiers":768,"keyLabel":"V"})",
        R"({"keyCode":9.5,"modifiers":768,"keyLabel":"V"})",
        R"({"keyCode":-1,"modifiers":768,"keyLabel":"V"})",
        R"({"keyCode":4294967296,"modifiers":768,"keyLabel":"V"})",
        R"({"keyCode":9,"modifiers":768,"keyLabel":5})",
        R"(["keyCode",9])",
    };
    for (const char *text : invalid)
        EXPECT_THROW(globalShortcutFromJson(json::parseJson(text)), json::JsonDecodingError)
            << text;
}

TEST(HoldTriggerKeyTest, RawValuesParseExactlyAndRoundTripThroughJson)
{
    const char *names[] = {"command",     "option",       "control",
                           "rightOption", "rightControl", "rightCommand"};
    ASSERT_EQ(allHoldTriggerKeys.size(), std::size(names));
    for (std::size_t i = 0; i < allHoldTriggerKeys.size(); ++i) {
        const HoldTriggerKey key = allHoldTriggerKeys[i];
        EXPECT_EQ(rawValue(key), names[i]);
        EXPECT_EQ(holdTriggerKeyFromRawValue(QString::fromLatin1(names[i])), key);
        EXPECT_EQ(holdTriggerKeyFromJson(json::parseJson(json::writeJson(toJson(key)))), key);
    }
    EXPECT_EQ(holdTriggerKeyFromRawValue(u"RightOption"), std::nullopt);
    EXPECT_EQ(holdTriggerKeyFromRawValue(u""), std::nullopt);
    EXPECT_THROW(holdTriggerKeyFromJson(json::parseJson(R"("Command")")), json::JsonDecodingError);
    EXPECT_THROW(holdTriggerKeyFromJson(json::parseJson("1")), json::JsonDecodingError);
}

TEST(HoldTriggerKeyTest, LeftOrEitherSideKeysReadFlagsAndRightSideKeysReadKeyState)
{
    struct Case {
        HoldTriggerKey key;
        quint32 hotKeyBit;
        quint64 flag;         // 0: not read
        quint32 rightKeyCode; // 0: not read
    };
    const Case cases[] = {
        {HoldTriggerKey::command, command, EventFlag::command, 0},
        {HoldTriggerKey::option, option, EventFlag::option, 0},
        {HoldTriggerKey::control, control, EventFlag::control, 0},
        {HoldTriggerKey::rightOption, option, 0, 61},
        {HoldTriggerKey::rightControl, control, 0, 62},
        {HoldTriggerKey::rightCommand, command, 0, 54},
    };
    const quint64 allFlags =
        EventFlag::command | EventFlag::option | EventFlag::control | EventFlag::shift;
    for (const Case &c : cases) {
        EXPECT_EQ(hotKeyModifier(c.key), c.hotKeyBit);
        auto downKey = [&](quint32 down) { return [down](quint32 code) { return code == down; }; };
        if (c.flag) {
            EXPECT_TRUE(isHoldTriggerKeyHeld(c.key, c.flag, downKey(0)));
            EXPECT_FALSE(isHoldTriggerKeyHeld(c.key, allFlags & ~c.flag, downKey(54)));
        } else {
            EXPECT_TRUE(isHoldTriggerKeyHeld(c.key, 0, downKey(c.rightKeyCode)));
            // The flag of the modifier alone (the left key held) is not the right key.
            EXPECT_FALSE(isHoldTriggerKeyHeld(c.key, allFlags, downKey(0)));
            EXPECT_EQ(rightSideKeyCode(c.key), c.rightKeyCode);
        }
    }
}

// Drives the recognizer from the manual clock, as the owner does from its modifier poll.
class DoubleTapTest : public ::testing::Test {
protected:
    bool press() { return recognizer.recordModifierState(true, clock.monotonicSeconds()); }
    bool release() { return recognizer.recordModifierState(false, clock.monotonicSeconds()); }
    void wait(double seconds) { clock.advance(seconds); }

    ManualClock clock;
    ModifierDoubleTapRecognizer recognizer{0.25, 0.35};
};

TEST_F(DoubleTapTest, TwoQuickTapsReportOnceAtTheSecondRelease)
{
    EXPECT_FALSE(press());
    wait(0.10);
    EXPECT_FALSE(release());
    wait(0.10);
    EXPECT_FALSE(press());
    wait(0.10);
    EXPECT_TRUE(release());
    EXPECT_EQ(recognizer, (ModifierDoubleTapRecognizer{0.25, 0.35}));
    // A third tap right after starts a new pair instead of completing another.
    EXPECT_FALSE(press());
    wait(0.05);
    EXPECT_FALSE(release());
}

TEST_F(DoubleTapTest, LimitsAreInclusive)
{
    // Limits and steps exact in binary, so the comparison is at the limit itself.
    recognizer = ModifierDoubleTapRecognizer{0.25, 0.5};
    press();
    wait(0.25);
    release(); // exactly the longest tap
    wait(0.25);
    press();
    wait(0.25);
    EXPECT_TRUE(release()); // exactly the longest interval between the releases
}

TEST_F(DoubleTapTest, APressLongerThanATapIsNoTapAndClearsTheWaitingTap)
{
    press();
    wait(0.30);
    EXPECT_FALSE(release());
    EXPECT_FALSE(recognizer.previousTapEndedAt);

    press();
    wait(0.10);
    release();
    wait(0.05);
    press();
    wait(0.26);
    EXPECT_FALSE(release());
    EXPECT_FALSE(recognizer.previousTapEndedAt);
}

TEST_F(DoubleTapTest, TapsTooFarApartAreSingleTapsAndTheSecondStartsANewWait)
{
    press();
    wait(0.10);
    release();
    wait(0.20);
    press();
    wait(0.20);
    EXPECT_FALSE(release()); // 0.40 after the first release
    const double secondRelease = clock.monotonicSeconds();
    EXPECT_EQ(recognizer.previousTapEndedAt, secondRelease);
    wait(0.10);
    press();
    wait(0.10);
    EXPECT_TRUE(release());
}

TEST_F(DoubleTapTest, AKeyDownBetweenTheTapsCancelsThePair)
{
    press();
    wait(0.10);
    release();
    recognizer.interruptCurrentPress();
    wait(0.05);
    press();
    wait(0.05);
    EXPECT_FALSE(release());
}

TEST_F(DoubleTapTest, AKeyDownDuringAPressMakesThatPressNoTap)
{
    press();
    wait(0.10);
    release();
    wait(0.05);
    press();
    recognizer.interruptCurrentPress();
    wait(0.05);
    EXPECT_FALSE(release());
    // The interrupted press left nothing waiting, so a following tap is a first tap again.
    wait(0.05);
    press();
    wait(0.05);
    EXPECT_FALSE(release());
}

TEST_F(DoubleTapTest, RepeatedReportsOfTheSameStateChangeNothing)
{
    press();
    wait(0.10);
    EXPECT_FALSE(press()); // still held: the press keeps its start
    wait(0.10);
    release();
    EXPECT_FALSE(release());
    wait(0.05);
    press();
    wait(0.05);
    EXPECT_TRUE(release());
}

TEST_F(DoubleTapTest, AWaitingTapDoesNotExpireByItselfButIsJudgedAtTheNextRelease)
{
    press();
    wait(0.10);
    release();
    wait(5.0);
    EXPECT_TRUE(recognizer.previousTapEndedAt);
    press();
    wait(0.10);
    EXPECT_FALSE(release());
}

} // namespace
} // namespace pellora
