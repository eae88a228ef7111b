// The onboarding sheet: its pages and buttons as tables, and the sheet itself offscreen, driven
// by keys and clicks as a person would.
#include "picker/AppPalette.h"
#include "picker/PickerButtons.h"
#include "platform/accessibilitybus/InMemoryAccessibilityBus.h"
#include "settings/OnboardingPages.h"
#include "settings/OnboardingPresenter.h"
#include "settings/OnboardingView.h"
#include "settings/SettingsStyle.h"
#include "settings/StatusRow.h"
#include "viewmodel/ViewModelFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(OnboardingPages, EachPageHasItsSymbolTitleCaptionAndButtons)
{
    struct Row {
        const char *symbol;
        const char *title;
        const char *caption;
        OnboardingFooter footer;
        bool permissionBlock;
    };
    const Row rows[] = {
        {"paperclip", "Welcome to Pellora", "Step 1 of 3", {false, true, false}, false},
        {"lock.shield", "Private by Default", "Step 2 of 3", {true, true, false}, false},
        {"accessibility", "Permission Is Your Choice", "Step 3 of 3", {true, false, true}, true},
    };
    for (int page = 0; page < onboardingPageCount; ++page) {
        const Row &row = rows[page];
        EXPECT_EQ(onboardingPages().at(page).symbolName, QString::fromLatin1(row.symbol));
        EXPECT_EQ(onboardingPages().at(page).title, QString::fromLatin1(row.title));
        EXPECT_EQ(onboardingStepCaption(page), QString::fromLatin1(row.caption));
        EXPECT_EQ(onboardingFooter(page), row.footer) << page;
        EXPECT_EQ(showsPermissionBlock(page), row.permissionBlock) << page;
    }
    // The spoken step has a full stop and the title, which the visible caption has not.
    EXPECT_EQ(onboardingStepAnnouncement(1), u"Step 2 of 3. Private by Default"_qs);
}

TEST(OnboardingPages, AutomaticPasteStatusAndGrantButtonsFollowThePermissions)
{
    struct Row {
        PelloraPermissionSnapshot snapshot;
        const char *value;
        const NamedColor *color;
        const char *symbol;
        bool offersGrant;
    };
    const Row rows[] = {
        {{true, true, false}, "Ready", &AppPalette::success(), "checkmark.circle.fill", false},
        {{true, true, true},
         "Temporarily Blocked",
         &AppPalette::warning(),
         "exclamationmark.triangle.fill",
         false},
        {{true, false, false},
         "Refreshing Permission",
         &AppPalette::warning(),
         "exclamationmark.triangle.fill",
         true},
        {{false, false, false},
         "Permission Required",
         &AppPalette::warning(),
         "exclamationmark.triangle.fill",
         true},
    };
    for (const Row &row : rows) {
        const AutomaticPasteStatusAppearance status =
            automaticPasteStatusAppearance(automaticPasteAvailability(row.snapshot));
        EXPECT_EQ(status.value, QString::fromLatin1(row.value));
        EXPECT_EQ(status.color, row.color) << row.value;
        EXPECT_EQ(status.symbolName, QString::fromLatin1(row.symbol)) << row.value;
        EXPECT_EQ(showsPermissionButtons(row.snapshot), row.offersGrant) << row.value;
    }
    EXPECT_EQ(onboardingSheetSize(false), QSize(540, 380));
    EXPECT_EQ(onboardingSheetSize(true), QSize(620, 460));
}

class OnboardingSheetTest : public viewmodeltest::ViewModelTest {
protected:
    OnboardingSheetTest()
    {
        defaults.remove(u"onboarding.hasCompleted"_qs);
        makeViewModel();
        presenter = std::make_unique<OnboardingPresenter>(*viewModel, analytics, announcer);
        presenter->presentIfRequested();
    }

    PelloraOnboardingView *sheet() const { return presenter->sheet(); }
    QPushButton *button(const QString &title) const
    {
        for (QPushButton *candidate : sheet()->findChildren<QPushButton *>()) {
            if (candidate->text() == title)
                return candidate;
        }
        ADD_FAILURE() << "no button " << title.toStdString();
        return nullptr;
    }
    bool shows(const QString &title) const { return button(title)->isVisible(); }
    void click(const QString &title) { QTest::mouseClick(button(title), Qt::LeftButton); }

    std::unique_ptr<OnboardingPresenter> presenter;
};

TEST_F(OnboardingSheetTest, AFirstRunShowsTheSheetOnPageOneWithTheHeadingFocused)
{
    ASSERT_TRUE(viewModel->isOnboardingPresented());
    ASSERT_NE(sheet(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()));
    EXPECT_EQ(sheet()->page(), 0);
    EXPECT_EQ(sheet()->heading()->text(), u"Welcome to Pellora"_qs);
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(sheet()->heading());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), u"Welcome to Pellora"_qs);
    EXPECT_EQ(QApplication::focusWidget(), sheet()->heading());
    EXPECT_EQ(sheet()->size(), QSize(540, 380));
    EXPECT_FALSE(shows(u"Back"_qs));
    EXPECT_TRUE(shows(u"Continue"_qs));

    click(u"Continue"_qs);
    EXPECT_EQ(sheet()->page(), 1);
    EXPECT_EQ(QApplication::focusWidget(), sheet()->heading());
    click(u"Continue"_qs);
    EXPECT_EQ(sheet()->page(), 2);
    EXPECT_FALSE(shows(u"Continue"_qs));
    EXPECT_TRUE(shows(u"Start with Monitoring Off"_qs));
    EXPECT_TRUE(shows(u"Start Monitoring"_qs));
    click(u"Back"_qs);
    EXPECT_EQ(sheet()->page(), 1);
}

TEST_F(OnboardingSheetTest, ReturnMovesForwardButNeverChoosesAndNothingElseEndsTheSheet)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()));
    for (QPushButton *candidate : sheet()->findChildren<QPushButton *>()) {
        EXPECT_EQ(candidate->isDefault(), candidate->text() == u"Continue"_qs)
            << candidate->text().toStdString();
        EXPECT_FALSE(candidate->autoDefault()) << candidate->text().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(sheet()->page(), 1) << "Return pressed Continue";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(sheet()->page(), 2);
    for (QPushButton *candidate : sheet()->findChildren<QPushButton *>()) {
        EXPECT_FALSE(candidate->isDefault()) << "the final choice has no default";
        // Nor does a button look like one, in the accent fill of "Continue".
        const auto *drawn = qobject_cast<PickerButton *>(candidate);
        EXPECT_FALSE(candidate->isVisible() && drawn &&
                     drawn->look() == PickerButton::Look::prominent)
            << candidate->text().toStdString();
    }
    QTest::keyClick(sheet(), Qt::Key_Return);
    EXPECT_EQ(sheet()->page(), 2);
    // Return with a footer button focused on the last page must not choose either.
    button(u"Start Monitoring"_qs)->setFocus();
    QTest::keyClick(sheet(), Qt::Key_Return);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    EXPECT_FALSE(sheet()->close());
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_TRUE(viewModel->isOnboardingPresented());
    EXPECT_FALSE(viewModel->hasCompletedOnboarding());
}

TEST_F(OnboardingSheetTest, FinishingStoresTheChoiceClosesTheSheetAndTheGuideStartsAfresh)
{
    click(u"Continue"_qs);
    click(u"Continue"_qs);
    click(u"Start Monitoring"_qs);
    EXPECT_FALSE(viewModel->isOnboardingPresented());
    EXPECT_TRUE(viewModel->isMonitoringEnabled());
    EXPECT_EQ(defaults.boolValue(u"onboarding.hasCompleted"_qs), true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheet(), nullptr);

    // The privacy guide opens the sheet again, on page one; a new choice applies.
    viewModel->setIsOnboardingPresented(true);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->page(), 0);
    click(u"Continue"_qs);
    click(u"Continue"_qs);
    click(u"Start with Monitoring Off"_qs);
    EXPECT_FALSE(viewModel->isMonitoringEnabled());
}

TEST_F(OnboardingSheetTest, TheGuideGoesWithEscapeOrItsCloseButtonAndChangesNothing)
{
    click(u"Continue"_qs);
    click(u"Continue"_qs);
    click(u"Start with Monitoring Off"_qs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(sheet(), nullptr);
    takeEvents();

    const std::function<void(PelloraOnboardingView *)> dismissals[] = {
        [](PelloraOnboardingView *guide) { QTest::keyClick(guide, Qt::Key_Escape); },
        [](PelloraOnboardingView *guide) { EXPECT_TRUE(guide->close()); },
    };
    for (const auto &dismiss : dismissals) {
        viewModel->openPrivacyGuide();
        ASSERT_NE(sheet(), nullptr);
        EXPECT_TRUE(sheet()->isGuide());
        EXPECT_TRUE(sheet()->windowFlags() & Qt::WindowCloseButtonHint);
        click(u"Continue"_qs);
        takeEvents();
        dismiss(sheet());
        EXPECT_FALSE(viewModel->isOnboardingPresented());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(sheet(), nullptr);
        EXPECT_FALSE(viewModel->isMonitoringEnabled()) << "the earlier choice stands";
        EXPECT_TRUE(viewModel->hasCompletedOnboarding());
        EXPECT_TRUE(takeEvents().empty());
    }
}

TEST_F(OnboardingSheetTest, PageChangesAreAnnouncedOnlyInAccessibilityMode)
{
    click(u"Continue"_qs);
    EXPECT_TRUE(announcer.announcements.empty());
    speakInAccessibilityMode();
    EXPECT_EQ(sheet()->size(), QSize(620, 460));
    click(u"Continue"_qs);
    click(u"Back"_qs);
    using Announcement = RecordingAccessibilityAnnouncer::Announcement;
    EXPECT_EQ(announcer.announcements,
              (std::vector<Announcement>{{u"Step 3 of 3. Permission Is Your Choice"_qs, 50},
                                         {u"Step 2 of 3. Private by Default"_qs, 50}}));
}

TEST_F(OnboardingSheetTest, ThePermissionBlockFollowsTheSnapshotWhileTheSheetIsOpen)
{
    click(u"Continue"_qs);
    click(u"Continue"_qs);
    auto *status = sheet()->findChild<StatusRow *>(u"pellora.onboarding.automaticPaste"_qs);
    viewModel->setPermissionSnapshot({true, false, false});
    EXPECT_EQ(status->value(), u"Refreshing Permission"_qs);
    EXPECT_TRUE(shows(u"Check Key Posting Again"_qs));
    viewModel->setPermissionSnapshot({true, true, false});
    EXPECT_EQ(status->value(), u"Ready"_qs);
    EXPECT_FALSE(shows(u"Check Key Posting Again"_qs));
}

// The permission page speaks of the accessibility bus, which typed keywords need: its state
// stands beside the paste's and follows the bus while the sheet is open.
TEST_F(OnboardingSheetTest, ThePermissionPageShowsTheAccessibilityBusBesideThePaste)
{
    InMemoryAccessibilityBus bus;
    bus.setState(AccessibilityBusState::off);
    PelloraOnboardingView guide(*viewModel, analytics, announcer, nullptr, &bus);
    guide.show();
    guide.goForward();
    guide.goForward();
    auto *row = guide.findChild<StatusRow *>(u"pellora.onboarding.accessibilityBus"_qs);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(guide.findChild<StatusRow *>(u"pellora.onboarding.automaticPaste"_qs)->isVisible());
    EXPECT_EQ(row->titleLabel()->text(), u"Accessibility Bus"_qs);
    EXPECT_EQ(row->value(), u"Off"_qs);
    bus.setState(AccessibilityBusState::on);
    EXPECT_EQ(row->value(), u"On"_qs);
    EXPECT_EQ(&row->color(), &AppPalette::success());
    bus.setState(AccessibilityBusState::notInstalled);
    EXPECT_EQ(row->value(), u"Not Installed"_qs);
    // The first two pages show neither row.
    guide.goBack();
    EXPECT_FALSE(row->isVisible());
}

TEST_F(OnboardingSheetTest, AllowAccessibilityReportsTheRequestAndPrompts)
{
    permissions = {false, false, false};
    viewModel->refreshPermissions(false, false);
    click(u"Continue"_qs);
    click(u"Continue"_qs);
    takeEvents();
    const int promptsBefore = permissionPrompts;
    click(u"Check Key Posting Again"_qs);
    EXPECT_EQ(permissionPrompts, promptsBefore + 1);
    const std::vector<viewmodeltest::Event> events = takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().name, u"permission_action"_qs);
    EXPECT_EQ(events.front().parameters.value(u"action"_qs).toString(),
              u"accessibility_requested"_qs);
}

} // namespace
} // namespace pellora
