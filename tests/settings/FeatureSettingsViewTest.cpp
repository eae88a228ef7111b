// The Features pane offscreen over the view model's test fixture.
#include "settings/FeatureSettingsView.h"
#include "settings/FeatureSettingsPresentation.h"
#include "DesktopEntryFixture.h"
#include "platform/workspace/InstalledApplications.h"
#include "viewmodel/ViewModelFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace pellora {
namespace {

class FeatureSettingsViewTest : public viewmodeltest::ViewModelTest {
protected:
    FeatureSettingsViewTest()
    {
        makeViewModel();
        pane = std::make_unique<FeatureSettingsView>(*viewModel, workspace, applications);
        pane->setApplicationPicker([this](QWidget *) { return nextChoice; });
        pane->resize(560, 900);
        pane->show();
    }

    template <typename Widget> Widget *named(const QString &name) const
    {
        return pane->findChild<Widget *>(name);
    }
    QAbstractButton *titled(const QString &title) const
    {
        for (QAbstractButton *candidate : pane->findChildren<QAbstractButton *>()) {
            if (candidate->text() == title)
                return candidate;
        }
        ADD_FAILURE() << "nothing titled " << title.toStdString();
        return nullptr;
    }
    QStringList exclusionNames() const
    {
        QStringList names;
        for (const ExcludedApplication &entry : viewModel->snippetExpansionExcludedApplications())
            names << entry.name;
        return names;
    }

    settingstest::DesktopEntryFolder fixture;
    InstalledApplications applications{QStringList{fixture.folder()}};
    std::optional<QString> nextChoice;
    std::unique_ptr<FeatureSettingsView> pane;
};

TEST_F(FeatureSettingsViewTest, TheModePickerIsOffWithRecognitionButKeepsItsValue)
{
    auto *picker = named<QWidget>(u"pellora.features.recognitionMode"_qs);
    viewModel->setIsOCREnabled(true);
    titled(u"Accurate"_qs)->click();
    EXPECT_EQ(viewModel->ocrRecognitionMode(), OCRRecognitionMode::accurate);
    titled(u"Recognize Text and QR Codes in Images"_qs)->click();
    EXPECT_FALSE(viewModel->isOCREnabled());
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_TRUE(titled(u"Accurate"_qs)->isChecked());
    viewModel->setIsOCREnabled(true);
    EXPECT_TRUE(picker->isEnabled());
    viewModel->setOcrRecognitionMode(OCRRecognitionMode::fast);
    EXPECT_TRUE(titled(u"Fast"_qs)->isChecked());
}

TEST_F(FeatureSettingsViewTest, TheSnippetPanelSaysWhichProgramsShowTheirFieldsOnlyWhenAsked)
{
    const QString note = FeatureSettingsTexts::snippetApplications.toString();
    const QList<QLabel *> labels = pane->findChildren<QLabel *>();
    const auto shown = std::find_if(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
        return label->text() == note && label->isVisible() && label->wordWrap();
    });
    EXPECT_NE(shown, labels.cend()) << "the note shows, whole, under the expansion switch";
    for (const char *how : {"--force-renderer-accessibility", "libreoffice-gtk3"})
        EXPECT_TRUE(note.contains(QLatin1String(how))) << how;
}

TEST_F(FeatureSettingsViewTest, WarningsFollowThePermissionsAndTheQueueShortcut)
{
    auto *warning = named<QWidget>(u"pellora.features.permissionWarning"_qs);
    viewModel->setPermissionSnapshot({true, false, false});
    viewModel->setSnippetExpansionEnabled(false);
    EXPECT_FALSE(warning->isVisible());
    viewModel->setSnippetExpansionEnabled(true);
    EXPECT_TRUE(warning->isVisible());
    viewModel->setPermissionSnapshot({true, true, false});
    EXPECT_FALSE(warning->isVisible());

    auto *error = named<QLabel>(u"pellora.features.queueShortcutError"_qs);
    EXPECT_FALSE(error->isVisible());
    viewModel->setQueueShortcutError(u"Ctrl+Alt+Super+V is taken by another application."_qs);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), u"Ctrl+Alt+Super+V is taken by another application."_qs);
}

TEST_F(FeatureSettingsViewTest, ExclusionsAreAppendedInOrderAndRemovedAtOnce)
{
    for (const QString &id :
         {u"org.example.Editor"_qs, u"org.example.Archiver"_qs, u"org.example.Editor"_qs}) {
        nextChoice = fixture.pathOf(id);
        pane->chooseExpansionExclusion();
    }
    // Appended, not sorted; a second choice of the same application changes nothing.
    EXPECT_EQ(exclusionNames(), (QStringList{u"Editor"_qs, u"Archiver"_qs}));
    auto *row = named<QWidget>(u"pellora.features.exclusion.org.example.Editor"_qs);
    ASSERT_NE(row, nullptr);
    row->findChild<QPushButton *>()->click();
    EXPECT_EQ(exclusionNames(), QStringList{u"Archiver"_qs});
}

TEST_F(FeatureSettingsViewTest, ARefusedChoiceIsShownInThisPaneToo)
{
    nextChoice = fixture.notAnApplication();
    pane->chooseExpansionExclusion();
    auto *error = named<QLabel>(u"pellora.applicationChoiceError"_qs);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), u"Choose a valid Linux application."_qs);
    EXPECT_TRUE(exclusionNames().isEmpty());
    // Another error elsewhere replaces it.
    viewModel->setPersistenceError(u"Something else"_qs);
    EXPECT_FALSE(error->isVisible());
}

} // namespace
} // namespace pellora
