#include "platform/clock/ManualClock.h"
#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/VirtualKeyMapping.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace pellora {
namespace {

TEST(VirtualKeyMapping, StoredKeyCodesNameTheSameKeysOnX11BothWays)
{
    const struct {
        quint32 keyCode;
        KeySymValue keysym;
    } cases[] = {
        {9, XK_v},      {8, XK_c},        {18, XK_1},        {25, XK_9},         {83, XK_KP_1},
        {92, XK_KP_9},  {36, XK_Return},  {76, XK_KP_Enter}, {53, XK_Escape},    {51, XK_BackSpace},
        {49, XK_space}, {126, XK_Up},     {125, XK_Down},    {54, XK_Control_R}, {55, XK_Control_L},
        {61, XK_Alt_R}, {62, XK_Super_R}, {122, XK_F1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(keysymForVirtualKeyCode(c.keyCode), c.keysym) << c.keyCode;
        EXPECT_EQ(virtualKeyCodeForKeysym(c.keysym), c.keyCode) << c.keyCode;
    }
    EXPECT_EQ(virtualKeyCodeForKeysym(XK_V), 9u) << "a shifted letter is the same key";
    EXPECT_EQ(virtualKeyCodeForKeysym(XK_KP_End), 83u) << "keypad 1 with NumLock off";
    EXPECT_EQ(keysymForVirtualKeyCode(10), std::nullopt);
    EXPECT_EQ(virtualKeyCodeForKeysym(XK_Cyrillic_a), std::nullopt);
}

TEST(VirtualKeyMapping, ModifierKeysHaveTheirSideAndFlag)
{
    EXPECT_STREQ(*xkbKeyNameForVirtualKeyCode(VirtualKeyCode::rightCommand), "RCTL");
    EXPECT_STREQ(*xkbKeyNameForVirtualKeyCode(VirtualKeyCode::rightOption), "RALT");
    EXPECT_STREQ(*xkbKeyNameForVirtualKeyCode(VirtualKeyCode::rightControl), "RWIN");
    EXPECT_EQ(xkbKeyNameForVirtualKeyCode(VirtualKeyCode::v), std::nullopt);
    EXPECT_EQ(eventFlagForModifierKey(VirtualKeyCode::rightCommand), EventFlag::command);
    EXPECT_EQ(eventFlagForModifierKey(59), EventFlag::control);
    EXPECT_EQ(eventFlagForModifierKey(VirtualKeyCode::v), 0u);
}

TEST(PostedKeyEventLedger, EachAnnouncementClaimsExactlyOneMatchingEvent)
{
    ManualClock clock;
    PostedKeyEventLedger ledger(clock);
    ledger.announce(37, true);
    ledger.announce(55, true);
    ledger.announce(55, false);
    ledger.announce(37, false);

    EXPECT_TRUE(ledger.consume(55, true));
    EXPECT_FALSE(ledger.consume(55, true)) << "one announcement, one event";
    EXPECT_FALSE(ledger.consume(99, true)) << "another key";
    EXPECT_TRUE(ledger.consume(37, false)) << "events may come back in any order";
    EXPECT_TRUE(ledger.consume(37, true));
    EXPECT_TRUE(ledger.consume(55, false));
    EXPECT_EQ(ledger.pendingCount(), 0u);
}

TEST(PostedKeyEventLedger, AnAnnouncementNoEventClaimsIsForgottenAfterItsLifetime)
{
    ManualClock clock;
    PostedKeyEventLedger ledger(clock, 2.0);
    ledger.announce(55, true);
    clock.advance(2.0);
    ledger.announce(56, true);
    clock.advance(0.5);
    EXPECT_FALSE(ledger.consume(55, true)) << "the user's own later press is not taken for ours";
    EXPECT_TRUE(ledger.consume(56, true));
}

} // namespace
} // namespace pellora
