// The settings window: navigation, the update row, sizes, appearance and the onboarding sheet.
#include "SettingsFixture.h"
#include "picker/PickerStyle.h"
#include "settings/BrandMark.h"
#include "settings/ContentView.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsWindowPresentation.h"
#include "settings/SidebarButton.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace pellora {
namespace {

using settingstest::SettingsTest;
using Status = AppUpdateController::UpdateStatus;

TEST(SettingsWindowPresentationTest, UpdateRowForEveryStatus)
{
    const struct {
        Status status;
        QString title;
        bool isButton;
        QString text;
        const NamedColor *color;
    } cases[] = {
        {Status::available(u"2.1"_qs), u"Update available"_qs, true, u"Update 2.1"_qs,
         &AppPalette::accent()},
        {Status::idle(), u"Ready"_qs, false, u"Ready"_qs, &AppPalette::success()},
        {Status::checking(), u"Checking"_qs, false, u"Checking"_qs, &AppPalette::success()},
        {Status::upToDate(), u"Up to date"_qs, false, u"Up to date"_qs, &AppPalette::success()},
        // A failure is shown as one.
        {Status::failed(u"offline"_qs), u"Update check failed"_qs, false, u"Update check failed"_qs,
         &AppPalette::warning()},
    };
    for (const auto &c : cases) {
        const UpdateRowState state = updateRowState(c.status, c.title);
        EXPECT_EQ(state.isUpdateButton, c.isButton) << c.text.toStdString();
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.color, c.color) << c.text.toStdString();
    }
    EXPECT_EQ(updateRowState(Status::available(u"2.1"_qs), {}).symbolName,
              u"arrow.down.circle.fill"_qs);
    EXPECT_EQ(updateRowWithoutChecker().text, u"Ready"_qs);
    const UpdateRowState notConfigured =
        updateRowState(Status::idle(), u"Not configured"_qs, /*feedConfigured=*/false);
    EXPECT_EQ(notConfigured.text, u"Not configured"_qs);
    EXPECT_EQ(notConfigured.color, &AppPalette::secondaryText());
}

TEST(SettingsWindowPresentationTest, SizesSchemesAndRowLooks)
{
    EXPECT_EQ(idealSettingsWindowSize(true), QSize(840, 560));
    EXPECT_EQ(idealSettingsWindowSize(false), QSize(720, 460));
    EXPECT_EQ(minimumSettingsWindowSize(), QSize(720, 460));
    EXPECT_EQ(preferredColorScheme(PelloraAppearance::system), std::nullopt);
    EXPECT_EQ(preferredColorScheme(PelloraAppearance::light), ColorScheme::light);
    EXPECT_EQ(preferredColorScheme(PelloraAppearance::dark), ColorScheme::dark);

    const SidebarRowLook selected = sidebarRowLook(true);
    EXPECT_EQ(selected.symbolColor, &AppPalette::accent());
    EXPECT_EQ(selected.titleColor, nullptr);
    EXPECT_EQ(selected.titleWeight, QFont::Medium);
    EXPECT_DOUBLE_EQ(selected.backgroundOpacity, 0.055);
    EXPECT_TRUE(selected.showsSelectionMark);
    EXPECT_EQ(selected.accessibleValue, u"Selected"_qs);
    const SidebarRowLook other = sidebarRowLook(false);
    EXPECT_EQ(other.symbolColor, &AppPalette::secondaryText());
    EXPECT_EQ(other.titleColor, &AppPalette::secondaryText());
    EXPECT_EQ(other.titleWeight, QFont::Normal);
    EXPECT_FALSE(other.showsSelectionMark);
    EXPECT_TRUE(other.accessibleValue.isEmpty());
}

TEST(SettingsWindowPresentationTest, OpensCentredOnThePointersScreenOrWhereItWasLast)
{
    const QRect screen(1280, 24, 1280, 776); // the second screen, below a panel
    EXPECT_EQ(settingsWindowOrigin({760, 520}, screen, std::nullopt), QPoint(1540, 152));
    EXPECT_EQ(settingsWindowOrigin({760, 520}, screen, QPoint(1300, 100)), QPoint(1300, 100));
    // A place on a screen that is gone, or a window larger than the screen.
    EXPECT_EQ(settingsWindowOrigin({760, 520}, screen, QPoint(10, 10)), QPoint(1540, 152));
    EXPECT_EQ(settingsWindowOrigin({1400, 900}, screen, std::nullopt), QPoint(1280, 24));
}

TEST(BrandMarkTest, OutlineStretchesWithItsRectangle)
{
    const QPainterPath square = pelloraMarkPath(QRectF(0, 0, 110, 110));
    EXPECT_EQ(square.elementAt(0), QPointF(68, 27));
    EXPECT_EQ(square.currentPosition(), QPointF(44, 57));
    const QPainterPath wide = pelloraMarkPath(QRectF(0, 0, 220, 110));
    EXPECT_EQ(wide.elementAt(0), QPointF(136, 27));
    EXPECT_EQ(wide.currentPosition(), QPointF(88, 57));
    // Open: the last point is not the first.
    EXPECT_NE(square.elementAt(square.elementCount() - 1), square.elementAt(0));
}

class SettingsWindowTest : public SettingsTest {};

TEST_F(SettingsWindowTest, OpensOnGeneralAndSelectsByClickOrArrowKeys)
{
    ContentView window(environment());
    window.show();
    EXPECT_EQ(window.selectedSection(), SettingsSection::general);
    auto *general = named<SidebarButton>(&window, u"sidebar.General"_qs);
    EXPECT_TRUE(general->isSelected());
    EXPECT_EQ(general->accessibleDescription(), u"Selected"_qs);
    for (SettingsSection section : allSettingsSections) {
        if (section != SettingsSection::general) {
            EXPECT_TRUE(named<SidebarButton>(&window, u"sidebar."_qs + rawValue(section))
                            ->accessibleDescription()
                            .isEmpty());
        }
    }
    EXPECT_EQ(named<QLabel>(&window, u"sectionTitle"_qs)->text(), u"General"_qs);

    QTest::mouseClick(named<SidebarButton>(&window, u"sidebar.History"_qs), Qt::LeftButton);
    EXPECT_EQ(window.selectedSection(), SettingsSection::history);
    EXPECT_EQ(named<QLabel>(&window, u"sectionSubtitle"_qs)->text(),
              u"Control storage size and clear saved clips."_qs);
    EXPECT_FALSE(general->isSelected());

    QTest::keyClick(named<SidebarButton>(&window, u"sidebar.History"_qs), Qt::Key_Down);
    EXPECT_EQ(window.selectedSection(), SettingsSection::privacy);
    QTest::keyClick(named<SidebarButton>(&window, u"sidebar.Privacy"_qs), Qt::Key_Up);
    QTest::keyClick(named<SidebarButton>(&window, u"sidebar.History"_qs), Qt::Key_Up);
    EXPECT_EQ(window.selectedSection(), SettingsSection::shortcuts);
    // The ends stay where they are.
    QTest::keyClick(named<SidebarButton>(&window, u"sidebar.General"_qs), Qt::Key_Up);
    EXPECT_EQ(window.selectedSection(), SettingsSection::general);
    // Selecting sends nothing.
    EXPECT_TRUE(takeEvents().empty());
}

// A screen reader works a sidebar row through its accessible toggle action, which flips the
// row's checked state without a click: the section is chosen all the same, and the rows still
// show exactly one selection.
TEST_F(SettingsWindowTest, ASidebarRowsToggleActionSelectsItsSection)
{
    ContentView window(environment());
    window.show();
    const auto toggle = [&](SettingsSection section) {
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(
            named<SidebarButton>(&window, u"sidebar."_qs + rawValue(section)));
        ASSERT_TRUE(row && row->actionInterface());
        // The first action is the one assistive technology takes for the row's default.
        ASSERT_EQ(row->actionInterface()->actionNames().value(0),
                  QAccessibleActionInterface::toggleAction());
        row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    const auto selectedRows = [&] {
        QList<SettingsSection> selected;
        for (SettingsSection section : allSettingsSections)
            if (named<SidebarButton>(&window, u"sidebar."_qs + rawValue(section))->isSelected())
                selected << section;
        return selected;
    };

    toggle(SettingsSection::ecosystem);
    EXPECT_EQ(window.selectedSection(), SettingsSection::ecosystem);
    EXPECT_EQ(named<QLabel>(&window, u"sectionTitle"_qs)->text(), u"Ecosystem"_qs);
    EXPECT_EQ(selectedRows(), QList{SettingsSection::ecosystem});
    // The selected row's toggle leaves it selected rather than leaving no section.
    toggle(SettingsSection::ecosystem);
    EXPECT_EQ(window.selectedSection(), SettingsSection::ecosystem);
    EXPECT_EQ(selectedRows(), QList{SettingsSection::ecosystem});
}

TEST_F(SettingsWindowTest, FollowsAppearanceAndAccessibilityMode)
{
    viewModel->setAppearanceMode(PelloraAppearance::light);
    ContentView window(environment());
    EXPECT_EQ(colorSchemeOf(&window), ColorScheme::light);
    EXPECT_EQ(window.size(), QSize(720, 460));
    viewModel->setAppearanceMode(PelloraAppearance::dark);
    EXPECT_EQ(colorSchemeOf(&window), ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(named(&window, u"sectionTitle"_qs)), ColorScheme::dark);

    viewModel->setAccessibilityModeEnabled(true);
    EXPECT_EQ(window.sizeHint(), QSize(840, 560));
    EXPECT_EQ(window.size(), QSize(840, 560));
    viewModel->setAccessibilityModeEnabled(false);
    EXPECT_EQ(window.minimumSize(), QSize(720, 460));
}

TEST_F(SettingsWindowTest, ShowsTheSheetWhileOnboardingIsAskedFor)
{
    ContentView window(environment());
    window.show();
    EXPECT_EQ(window.onboardingSheet(), nullptr);
    viewModel->setIsOnboardingPresented(true);
    ASSERT_NE(window.onboardingSheet(), nullptr);
    EXPECT_EQ(onboardingSheetsMade, 1);
    // Asked again while shown: still one sheet.
    viewModel->setIsOnboardingPresented(true);
    EXPECT_EQ(onboardingSheetsMade, 1);
    // Dismissed by the user: the request ends.
    window.onboardingSheet()->reject();
    EXPECT_FALSE(viewModel->isOnboardingPresented());
    QApplication::processEvents();
    // A new request builds a new sheet; completing onboarding closes it.
    viewModel->setIsOnboardingPresented(true);
    EXPECT_EQ(onboardingSheetsMade, 2);
    viewModel->completeOnboarding(true);
    QApplication::processEvents();
    EXPECT_EQ(window.onboardingSheet(), nullptr);
}

TEST_F(SettingsWindowTest, BottomRowFollowsTheUpdateChecker)
{
    ContentView withoutChecker(environment());
    EXPECT_EQ(named<QLabel>(&withoutChecker, u"updateStatusTitle"_qs)->text(), u"Ready"_qs);

    makeUpdateController();
    ContentView window(environment());
    window.show();
    auto *button = named<QPushButton>(&window, u"updateAvailableButton"_qs);
    auto *title = named<QLabel>(&window, u"updateStatusTitle"_qs);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(title->text(), u"Ready"_qs);
    finishUpdateCheckWithUpdate(u"2.1"_qs);
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(button->text(), u"Update 2.1"_qs);
    const QImage drawn = button->grab().toImage();
    const QColor accent = AppPalette::accent().in(colorSchemeOf(&window));
    int accentPixels = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            accentPixels += drawn.pixelColor(x, y).rgb() == accent.rgb();
    EXPECT_GT(accentPixels, 10) << "the update button is not drawn in the accent colour";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(window.selectedSection(), SettingsSection::about);
    EXPECT_EQ(named<QLabel>(&window, u"sectionSubtitle"_qs)->text(),
              u"App identity and version."_qs);
}

TEST_F(SettingsWindowTest, FailedCheckShowsTheWarningDot)
{
    makeUpdateController();
    ContentView window(environment());
    window.show();
    finishUpdateCheckWithFailure();
    EXPECT_EQ(named<QLabel>(&window, u"updateStatusTitle"_qs)->text(), u"Update check failed"_qs);
    const QImage dot = named(&window, u"updateStatusDot"_qs)->grab().toImage();
    EXPECT_EQ(dot.pixelColor(3, 3).rgb(), AppPalette::warning().in(colorSchemeOf(&window)).rgb());
}

} // namespace
} // namespace pellora
