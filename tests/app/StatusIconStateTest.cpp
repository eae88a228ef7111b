#include "app/StatusIconState.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Availability = AutomaticPasteAvailability;

TEST(StatusIconState, TheBadgeAndTooltipFollowPasteAvailabilityFirstThenCapture)
{
    const Date end = Date::fromSecondsSinceReferenceDate(800000000.0);
    const struct {
        Availability availability;
        ClipboardPrivacyStatus privacy;
        QString privacyText;
        StatusIconBadge badge;
        QString tooltip;
    } cases[] = {
        {Availability::ready, ClipboardPrivacyStatus::active(), "Clipboard monitoring is active",
         StatusIconBadge::none, "Pellora"},
        {Availability::ready, ClipboardPrivacyStatus::pausedIndefinitely(),
         "Clipboard monitoring is paused", StatusIconBadge::paused,
         "Pellora \u2014 Clipboard monitoring is paused"},
        {Availability::ready, ClipboardPrivacyStatus::monitoringDisabled(),
         "Clipboard monitoring is off", StatusIconBadge::paused,
         "Pellora \u2014 Clipboard monitoring is off"},
        {Availability::ready, ClipboardPrivacyStatus::pausedUntil(end), "Paused until 14:30",
         StatusIconBadge::paused, "Pellora \u2014 Paused until 14:30"},
        {Availability::accessibilityRequired, ClipboardPrivacyStatus::pausedIndefinitely(),
         "Clipboard monitoring is paused", StatusIconBadge::attention,
         "Pellora \u2014 Allow Automatic Pasting"},
        {Availability::restartRequired, ClipboardPrivacyStatus::active(), "",
         StatusIconBadge::attention, "Pellora \u2014 Checking Key Posting"},
        {Availability::secureInputActive, ClipboardPrivacyStatus::monitoringDisabled(),
         "Clipboard monitoring is off", StatusIconBadge::attention,
         "Pellora \u2014 Keyboard Input Is Protected"},
    };
    for (const auto &c : cases) {
        const StatusIconState state = statusIconState(c.availability, c.privacy, c.privacyText);
        EXPECT_EQ(state, (StatusIconState{c.badge, c.tooltip})) << c.tooltip.toStdString();
    }
    // A history that cannot be saved comes before everything else: copies are being lost.
    const QString full = u"Clipboard history metadata could not be saved: No space left"_qs;
    EXPECT_EQ(statusIconState(Availability::accessibilityRequired,
                              ClipboardPrivacyStatus::pausedIndefinitely(), "paused", full),
              (StatusIconState{StatusIconBadge::attention, u"Pellora \u2014 "_qs + full}));
}

TEST(StatusIconState, ThePanelIsDarkByTheTrayBackgroundElseTheThemeNameElseThePalette)
{
    const QColor black(0x20, 0x20, 0x20), white(0xf0, 0xf0, 0xf0);
    EXPECT_TRUE(isDarkPanel(black, "breeze", white));
    EXPECT_FALSE(isDarkPanel(white, "Adwaita-dark", black));
    EXPECT_TRUE(isDarkPanel(std::nullopt, "Adwaita-dark", white));
    EXPECT_TRUE(isDarkPanel(std::nullopt, "breeze-dark", white));
    EXPECT_FALSE(isDarkPanel(std::nullopt, "Papirus-Light", black));
    EXPECT_TRUE(isDarkPanel(std::nullopt, "hicolor", black));
    EXPECT_FALSE(isDarkPanel(std::nullopt, "", white));
    EXPECT_TRUE(isDarkPanel(QColor(), "", black)) << "an invalid colour says nothing";
}

} // namespace
} // namespace pellora
