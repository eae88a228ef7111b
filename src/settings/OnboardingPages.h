#pragma once

#include "model/PrivacyModels.h"

#include <QSize>
#include <QString>
#include <QStringView>
#include <array>

namespace pellora {

class NamedColor;

// The onboarding sheet's own words besides those of its pages.
namespace OnboardingTexts {
inline constexpr QStringView back = u"Back";
inline constexpr QStringView continueTitle = u"Continue";
inline constexpr QStringView startWithMonitoringOff = u"Start with Monitoring Off";
inline constexpr QStringView startMonitoring = u"Start Monitoring";
inline constexpr QStringView automaticPaste = u"Automatic Paste";
} // namespace OnboardingTexts

// One page of the sheet: its symbol, its title and the text under it.
struct OnboardingPage {
    QString symbolName;
    QString title;
    QString body;
};

inline constexpr int onboardingPageCount = 3;

// The three pages, in order.
const std::array<OnboardingPage, onboardingPageCount> &onboardingPages();

// "Step 2 of 3" for page index 1.
QString onboardingStepCaption(int page);
// What a screen reader hears when the page changes: "Step 2 of 3. Private by Default".
QString onboardingStepAnnouncement(int page);

// The footer's buttons on a page.
struct OnboardingFooter {
    bool showsBack = false;
    bool showsContinue = false;
    // "Start with Monitoring Off" and "Start Monitoring".
    bool showsFinishingButtons = false;

    friend bool operator==(const OnboardingFooter &, const OnboardingFooter &) = default;
};
OnboardingFooter onboardingFooter(int page);

// Whether the page shows the Automatic Paste status and its permission buttons.
bool showsPermissionBlock(int page);
// The two ways to grant the permission are offered until both grants are there.
bool showsPermissionButtons(const PelloraPermissionSnapshot &snapshot);

// The Automatic Paste row for an availability.
struct AutomaticPasteStatusAppearance {
    QString value;
    const NamedColor *color;
    QString symbolName;
};
AutomaticPasteStatusAppearance
automaticPasteStatusAppearance(AutomaticPasteAvailability availability);

// The sheet's fixed size, larger in the accessibility mode.
QSize onboardingSheetSize(bool accessibilityModeEnabled);

} // namespace pellora
