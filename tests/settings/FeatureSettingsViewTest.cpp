// The Features pane offscreen over the view model's test fixture.
#include "settings/FeatureSettingsView.h"
#include "DesktopEntryFixture.h"
#include "platform/accessibilitybus/InMemoryAccessibilityBus.h"
#include "platform/workspace/InstalledApplications.h"
#include "settings/FeatureSettingsPresentation.h"
#include "viewmodel/ViewModelFixture.h"

#include <QCheckBox>
#include <QFile>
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

TEST(AccessibilityBusNoticeTest, SaysWhyKeywordsDoNotExpandAndHowToTurnTheBusOnHere)
{
    namespace Texts = FeatureSettingsTexts;
    using Bus = AccessibilityBusState;
    const QString off = Texts::accessibilityBusOff.toString();
    const QString missing = Texts::accessibilityBusNotInstalled.toString();
    const QString gsettings = Texts::gnomeAccessibilityBusCommand.toString();
    const QString busctl = Texts::accessibilityBusCommand.toString();
    const struct {
        const char *name;
        bool expansion;
        Bus bus;
        QString desktop;
        std::optional<AccessibilityBusNotice> notice;
    } cases[] = {
        {"expansion off", false, Bus::off, u"GNOME"_qs, std::nullopt},
        {"bus on", true, Bus::on, u"KDE"_qs, std::nullopt},
        {"GNOME", true, Bus::off, u"GNOME"_qs, AccessibilityBusNotice{off, gsettings}},
        {"GNOME among other names", true, Bus::off, u"ubuntu:GNOME"_qs,
         AccessibilityBusNotice{off, gsettings}},
        {"GNOME in lower case", true, Bus::off, u"gnome"_qs,
         AccessibilityBusNotice{off, gsettings}},
        {"KDE", true, Bus::off, u"KDE"_qs, AccessibilityBusNotice{off, busctl}},
        {"a name that only starts like GNOME's", true, Bus::off, u"GNOMEish"_qs,
         AccessibilityBusNotice{off, busctl}},
        {"no desktop named", true, Bus::off, QString(), AccessibilityBusNotice{off, busctl}},
        {"not installed", true, Bus::notInstalled, u"XFCE"_qs,
         AccessibilityBusNotice{missing, busctl}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessibilityBusNotice(c.expansion, c.bus, c.desktop), c.notice);
    }
}

TEST(AccessibilityBusNoticeTest, TheCommandsAreTheReadmes)
{
    QFile readme(QStringLiteral(PELLORA_FIXTURES_DIR "/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    for (QStringView command : {FeatureSettingsTexts::gnomeAccessibilityBusCommand,
                                FeatureSettingsTexts::accessibilityBusCommand})
        EXPECT_TRUE(text.contains(u"`"_qs + command.toString() + u"`"_qs))
            << command.toString().toStdString();
}

TEST_F(FeatureSettingsViewTest, TheBusNoticeFollowsTheBusAndTheExpansionSwitch)
{
    InMemoryAccessibilityBus bus(AccessibilityBusState::off);
    FeatureSettingsView busPane(*viewModel, workspace, applications, &bus);
    busPane.show();
    const auto *notice =
        busPane.findChild<QWidget *>(u"pellora.features.accessibilityBusNotice"_qs);
    const auto *text = busPane.findChild<QLabel *>(u"pellora.features.accessibilityBusText"_qs);
    const auto *command =
        busPane.findChild<QLabel *>(u"pellora.features.accessibilityBusCommand"_qs);
    ASSERT_TRUE(notice && text && command);

    viewModel->setSnippetExpansionEnabled(false);
    EXPECT_FALSE(notice->isVisible());
    viewModel->setSnippetExpansionEnabled(true);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(text->text(), FeatureSettingsTexts::accessibilityBusOff.toString());
    EXPECT_TRUE((QStringList{FeatureSettingsTexts::gnomeAccessibilityBusCommand.toString(),
                             FeatureSettingsTexts::accessibilityBusCommand.toString()})
                    .contains(command->text()));
    EXPECT_TRUE(command->textInteractionFlags() & Qt::TextSelectableByMouse);
    bus.setState(AccessibilityBusState::on);
    EXPECT_FALSE(notice->isVisible());
    bus.setState(AccessibilityBusState::notInstalled);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(text->text(), FeatureSettingsTexts::accessibilityBusNotInstalled.toString());

    // A pane that is told nothing of the bus says nothing of it.
    EXPECT_FALSE(named<QWidget>(u"pellora.features.accessibilityBusNotice"_qs)->isVisible());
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
