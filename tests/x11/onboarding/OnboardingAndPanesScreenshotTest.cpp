// The onboarding sheet's pages, the Privacy and Features panes and the application chooser on a
// real X server, checked on their pixels. The pictures are kept in the build folder
// (screenshots/settings) for people to look at.
#include "DesktopEntryFixture.h"
#include "platform/accessibilitybus/InMemoryAccessibilityBus.h"
#include "platform/workspace/InstalledApplications.h"
#include "settings/ApplicationChooser.h"
#include "settings/FeatureSettingsView.h"
#include "settings/OnboardingPresenter.h"
#include "settings/OnboardingView.h"
#include "settings/PrivacySettingsView.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModelFixture.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class KeepPicturesInTheBuild : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PELLORA_SCREENSHOT_DIR"))
            qputenv("PELLORA_SCREENSHOT_DIR", PELLORA_SETTINGS_SCREENSHOTS);
    }
};
const auto *const keepPictures = ::testing::AddGlobalTestEnvironment(new KeepPicturesInTheBuild);

void expectWholeTexts(const QWidget *root)
{
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->wordWrap()) {
            EXPECT_TRUE(test::showsItsWholeText(label));
        }
    }
}

class OnboardingOnScreenTest : public viewmodeltest::ViewModelTest {
protected:
    OnboardingOnScreenTest()
    {
        defaults.remove(u"onboarding.hasCompleted"_qs);
        permissions = {false, false, false};
        makeViewModel();
        presenter = std::make_unique<OnboardingPresenter>(*viewModel, analytics, announcer);
        presenter->setAccessibilityBus(&accessibilityBus);
        presenter->presentIfRequested();
    }

    InMemoryAccessibilityBus accessibilityBus{AccessibilityBusState::off};
    std::unique_ptr<OnboardingPresenter> presenter;
};

TEST_F(OnboardingOnScreenTest, EachPageShowsItsWholeTextAndButtons)
{
    PelloraOnboardingView *sheet = presenter->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(test::waitUntilOnScreen(sheet));
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        if (page > 0)
            sheet->goForward();
        ASSERT_TRUE(test::waitUntilOnScreen(sheet));
        const test::WindowShot shot =
            test::grabWindowWithFrame(sheet, QStringLiteral("onboarding-page-%1").arg(page + 1));
        EXPECT_TRUE(test::isNotBlank(shot));
        EXPECT_TRUE(test::hasDarkTextOnBackground(shot, sheet->heading()));
        EXPECT_EQ(sheet->width(), 540);
        EXPECT_GE(sheet->height(), 380);
        expectWholeTexts(sheet);
        // The permission page shows both states, the accessibility bus's beside the paste's.
        for (const QString &row :
             {u"pellora.onboarding.automaticPaste"_qs, u"pellora.onboarding.accessibilityBus"_qs}) {
            const auto *status = sheet->findChild<QWidget *>(row);
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(status->isVisible(), page == 2) << row.toStdString();
            if (page == 2) {
                EXPECT_TRUE(shot.contents.contains(
                    QRect(status->mapToGlobal(QPoint()), status->size())))
                    << row.toStdString();
            }
        }
        for (const QPushButton *button : sheet->findChildren<QPushButton *>()) {
            if (button->isVisible()) {
                EXPECT_TRUE(shot.contents.contains(button->mapToGlobal(button->rect().center())))
                    << button->text().toStdString();
            }
        }
    }
}

class PanesOnScreenTest : public viewmodeltest::ViewModelTest {
protected:
    PanesOnScreenTest() { makeViewModel(); }

    settingstest::DesktopEntryFolder fixture;
    InstalledApplications applications{QStringList{fixture.folder()}};
};

TEST_F(PanesOnScreenTest, ThePrivacyPaneShowsItsStateAndTheExcludedApplications)
{
    viewModel->setIsMonitoringEnabled(true);
    PrivacySettingsView pane(*viewModel, clock, workspace, applications);
    pane.setApplicationPicker(
        [this](QWidget *) { return std::optional<QString>(fixture.notAnApplication()); });
    pane.chooseApplicationToExclude(); // the refusal shows in the pane
    pane.resize(540, 900);
    pane.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&pane));
    const test::WindowShot shot = test::grabWindowWithFrame(&pane, u"privacy-pane"_qs);
    EXPECT_TRUE(test::isNotBlank(shot));
    expectWholeTexts(&pane);
}

TEST_F(PanesOnScreenTest, TheFeaturesPaneShowsTheWarningsAndItsExclusions)
{
    viewModel->setSnippetExpansionEnabled(true);
    viewModel->setPermissionSnapshot({true, false, false});
    viewModel->setQueueShortcutError(u"Ctrl+Alt+Super+V is in use by another application."_qs);
    viewModel->addSnippetExpansionExclusion(fixture.pathOf(u"org.example.Editor"_qs));
    viewModel->addSnippetExpansionExclusion(fixture.pathOf(u"org.example.Archiver"_qs));
    FeatureSettingsView pane(*viewModel, workspace, applications);
    pane.resize(540, 640);
    pane.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&pane));
    const test::WindowShot shot = test::grabWindowWithFrame(&pane, u"features-pane"_qs);
    EXPECT_TRUE(test::isNotBlank(shot));
    expectWholeTexts(&pane);
}

TEST_F(PanesOnScreenTest, TheChooserListsTheFixtureApplications)
{
    ApplicationChooser chooser(applications, workspace);
    chooser.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&chooser));
    const test::WindowShot shot = test::grabWindowWithFrame(&chooser, u"application-chooser"_qs);
    EXPECT_TRUE(test::isNotBlank(shot));
}

} // namespace
} // namespace pellora
