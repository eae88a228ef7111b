#include "settings/OnboardingPages.h"

#include "picker/AppPalette.h"

namespace pellora {

const std::array<OnboardingPage, onboardingPageCount> &onboardingPages()
{
    static const std::array<OnboardingPage, onboardingPageCount> pages{{
        {QStringLiteral("paperclip"), QStringLiteral("Welcome to Pellora"),
         QStringLiteral("Pellora is a fast, keyboard-first clipboard switcher. You stay in "
                        "control of whether it starts monitoring.")},
        {QStringLiteral("lock.shield"), QStringLiteral("Private by Default"),
         QStringLiteral("History stays on this computer in ~/.local/share/Pellora. Password "
                        "managers and sensitive clipboard formats are excluded before anything "
                        "is written. Anonymous usage analytics are off by default and can be "
                        "enabled explicitly in Privacy settings; clipboard data is never "
                        "included.")},
        {QStringLiteral("accessibility"), QStringLiteral("Permission Is Your Choice"),
         QStringLiteral("An X11 session lets Pellora send Ctrl+V into the previous app, and "
                        "the accessibility bus lets it replace snippet keywords. Clipboard "
                        "monitoring works without them, and Pellora never records the screen, "
                        "never stores the keys you type, and never sends clipboard contents "
                        "anywhere.")},
    }};
    return pages;
}

QString onboardingStepCaption(int page)
{
    return QStringLiteral("Step %1 of %2").arg(page + 1).arg(onboardingPageCount);
}

QString onboardingStepAnnouncement(int page)
{
    return onboardingStepCaption(page) + QStringLiteral(". ") + onboardingPages().at(page).title;
}

OnboardingFooter onboardingFooter(int page)
{
    const bool last = page == onboardingPageCount - 1;
    return {.showsBack = page > 0, .showsContinue = !last, .showsFinishingButtons = last};
}

bool showsPermissionBlock(int page)
{
    return page == onboardingPageCount - 1;
}

bool showsPermissionButtons(const PelloraPermissionSnapshot &snapshot)
{
    return !(snapshot.accessibilityTrusted && snapshot.canPostKeyboardEvents);
}

AutomaticPasteStatusAppearance
automaticPasteStatusAppearance(AutomaticPasteAvailability availability)
{
    const QString blocked = QStringLiteral("exclamationmark.triangle.fill");
    switch (availability) {
    case AutomaticPasteAvailability::ready:
        return {QStringLiteral("Ready"), &AppPalette::success(),
                QStringLiteral("checkmark.circle.fill")};
    case AutomaticPasteAvailability::accessibilityRequired:
        return {QStringLiteral("Permission Required"), &AppPalette::warning(), blocked};
    case AutomaticPasteAvailability::restartRequired:
        return {QStringLiteral("Refreshing Permission"), &AppPalette::warning(), blocked};
    case AutomaticPasteAvailability::secureInputActive:
        return {QStringLiteral("Temporarily Blocked"), &AppPalette::warning(), blocked};
    }
    return {QStringLiteral("Permission Required"), &AppPalette::warning(), blocked};
}

QSize onboardingSheetSize(bool accessibilityModeEnabled)
{
    return accessibilityModeEnabled ? QSize(620, 460) : QSize(540, 380);
}

} // namespace pellora
