// The Privacy pane offscreen over the view model's test fixture, driven like a user would.
#include "settings/PrivacySettingsView.h"
#include "DesktopEntryFixture.h"
#include "platform/workspace/InstalledApplications.h"
#include "settings/StatusRow.h"
#include "viewmodel/ViewModelFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class PrivacySettingsViewTest : public viewmodeltest::ViewModelTest {
protected:
    PrivacySettingsViewTest() { restart(); }

    // A new view model over what is stored, with a new pane over it.
    void restart()
    {
        pane.reset();
        makeViewModel();
        pane = std::make_unique<PrivacySettingsView>(*viewModel, clock, workspace, applications);
        pane->setApplicationPicker([this](QWidget *) { return nextChoice; });
        pane->resize(560, 900);
        pane->show();
    }

    template <typename Widget = QAbstractButton> Widget *titled(const QString &title) const
    {
        for (Widget *candidate : pane->findChildren<Widget *>()) {
            if (candidate->text() == title)
                return candidate;
        }
        ADD_FAILURE() << "nothing titled " << title.toStdString();
        return nullptr;
    }
    QString statusText() const
    {
        return pane->findChild<StatusRow *>(u"pellora.privacy.status"_qs)->value();
    }
    void triggerMenuEntry(const QString &menuTitle, const QString &entry)
    {
        for (QAction *action : titled<QPushButton>(menuTitle)->menu()->actions()) {
            if (action->text() == entry)
                return action->trigger();
        }
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    QStringList excludedIdentifiers() const
    {
        QStringList identifiers;
        for (const ExcludedApplication &application : viewModel->excludedApplications())
            identifiers << application.bundleIdentifier;
        return identifiers;
    }
    QWidget *choiceError() const
    {
        return pane->findChild<QWidget *>(u"pellora.applicationChoiceError"_qs);
    }

    settingstest::DesktopEntryFolder fixture;
    InstalledApplications applications{QStringList{fixture.folder()}};
    std::optional<QString> nextChoice;
    std::unique_ptr<PrivacySettingsView> pane;
};

TEST_F(PrivacySettingsViewTest, TheStateRowAndResumeFollowMonitoringAndPauses)
{
    viewModel->setIsMonitoringEnabled(true);
    EXPECT_EQ(statusText(), u"Clipboard monitoring is active"_qs);
    EXPECT_FALSE(titled(u"Resume"_qs)->isEnabled());

    triggerMenuEntry(u"Pause"_qs, u"Pause for One Hour"_qs);
    EXPECT_TRUE(statusText().startsWith(u"Paused until "_qs)) << statusText().toStdString();
    EXPECT_TRUE(titled(u"Resume"_qs)->isEnabled());
    triggerMenuEntry(u"Pause"_qs, u"Pause Indefinitely"_qs);
    EXPECT_EQ(statusText(), u"Clipboard monitoring is paused"_qs);

    // Monitoring off: the pause menu stays and Resume is offered; resuming leaves it off.
    titled<QCheckBox>(u"Monitor Clipboard"_qs)->click();
    EXPECT_FALSE(viewModel->isMonitoringEnabled());
    EXPECT_EQ(statusText(), u"Clipboard monitoring is off"_qs);
    EXPECT_TRUE(titled(u"Pause"_qs)->isEnabled());
    titled(u"Resume"_qs)->click();
    EXPECT_FALSE(viewModel->isPausedIndefinitely());
    EXPECT_FALSE(viewModel->isMonitoringEnabled());
    EXPECT_EQ(statusText(), u"Clipboard monitoring is off"_qs);
}

TEST_F(PrivacySettingsViewTest, IgnoreNextCopyTurnsIntoItsCancelAndBack)
{
    auto *ignore = pane->findChild<QPushButton *>(u"pellora.privacy.ignoreNextCopy"_qs);
    EXPECT_EQ(ignore->text(), u"Ignore Next Copy"_qs);
    ignore->click();
    ASSERT_TRUE(viewModel->ignoreNextCopyDeadline());
    EXPECT_EQ(*viewModel->ignoreNextCopyDeadline(), clock.now().adding(600));
    EXPECT_EQ(ignore->text(), u"Cancel Ignore Next Copy"_qs);
    ignore->click();
    EXPECT_FALSE(viewModel->ignoreNextCopyDeadline());
    EXPECT_EQ(ignore->text(), u"Ignore Next Copy"_qs);
}

TEST_F(PrivacySettingsViewTest, FormatTogglesAndConsentAreBoundBothWays)
{
    QCheckBox *images = titled<QCheckBox>(u"Images"_qs);
    const bool before = viewModel->storesImages();
    images->click();
    EXPECT_EQ(viewModel->storesImages(), !before);
    viewModel->setStoresOtherContent(true);
    EXPECT_TRUE(titled<QCheckBox>(u"Other Clipboard Formats"_qs)->isChecked());
    titled<QCheckBox>(u"Share Anonymous Usage Analytics"_qs)->click();
    EXPECT_EQ(viewModel->analyticsCollectionEnabled(),
              titled<QCheckBox>(u"Share Anonymous Usage Analytics"_qs)->isChecked());
}

TEST_F(PrivacySettingsViewTest, RemovingABuiltInEntryAsksFirstAUsersEntryGoesAtOnce)
{
    const ExcludedApplication builtIn = viewModel->excludedApplications().constFirst();
    ASSERT_TRUE(builtIn.isDefault);
    const qsizetype count = viewModel->excludedApplications().size();

    pane->requestRemoval(builtIn);
    ASSERT_NE(pane->removalConfirmation(), nullptr);
    EXPECT_EQ(pane->removalConfirmation()->text(), u"Remove password-manager protection?"_qs);
    EXPECT_EQ(pane->removalConfirmation()->defaultButton()->text(), u"Cancel"_qs);
    EXPECT_EQ(viewModel->excludedApplications().size(), count);
    QTest::keyClick(pane->removalConfirmation(), Qt::Key_Escape);
    EXPECT_EQ(viewModel->excludedApplications().size(), count);
    EXPECT_FALSE(pane->pendingDefaultRemoval());

    pane->requestRemoval(builtIn);
    for (QAbstractButton *button : pane->removalConfirmation()->buttons()) {
        if (button->text() == u"Remove Exclusion"_qs)
            button->click();
    }
    EXPECT_FALSE(excludedIdentifiers().contains(builtIn.bundleIdentifier));
    EXPECT_FALSE(pane->pendingDefaultRemoval());

    nextChoice = fixture.pathOf(u"org.example.Editor"_qs);
    pane->chooseApplicationToExclude();
    ASSERT_TRUE(excludedIdentifiers().contains(u"org.example.Editor"_qs));
    pane->requestRemoval(viewModel->excludedApplications().at(
        excludedIdentifiers().indexOf(u"org.example.Editor"_qs)));
    EXPECT_EQ(pane->removalConfirmation(), nullptr);
    EXPECT_FALSE(excludedIdentifiers().contains(u"org.example.Editor"_qs));
}

TEST_F(PrivacySettingsViewTest, ARefusedChoiceIsShownInThePaneUntilAChoiceIsTaken)
{
    nextChoice = fixture.notAnApplication();
    pane->chooseApplicationToExclude();
    EXPECT_TRUE(choiceError()->isVisible());
    EXPECT_EQ(viewModel->persistenceError(), u"Choose a valid Linux application."_qs);

    nextChoice = fixture.pathOf(u"org.example.Harmful"_qs);
    pane->chooseApplicationToExclude();
    EXPECT_FALSE(choiceError()->isVisible());
    EXPECT_TRUE(excludedIdentifiers().contains(u"org.example.Harmful"_qs));
    EXPECT_FALSE(QFile::exists(fixture.harmfulMarker()));
    // Its row shows the name and identifier as plain text.
    auto *row = pane->findChild<QWidget *>(u"pellora.privacy.excluded.org.example.Harmful"_qs);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->findChild<QLabel *>(), nullptr);

    // Cancelling the chooser does nothing.
    nextChoice.reset();
    const QStringList before = excludedIdentifiers();
    pane->chooseApplicationToExclude();
    EXPECT_EQ(excludedIdentifiers(), before);
}

TEST_F(PrivacySettingsViewTest, ClearRecentHistoryActsAtOnce)
{
    const Date now = clock.now();
    storeItems({viewmodeltest::textItem(u"old"_qs, now.adding(-7200)),
                viewmodeltest::textItem(u"recent"_qs, now.adding(-60))});
    restart();
    triggerMenuEntry(u"Clear Recent History"_qs, u"Last 5 Minutes"_qs);
    EXPECT_EQ(viewmodeltest::titles(viewModel->clips()), QStringList{u"old"_qs});
}

} // namespace
} // namespace pellora
