// The Ecosystem and About panes on a real X server in light and dark, with a pending import
// summary, outcome lines and an available update, checked on their pixels. The pictures are
// kept in the build folder (screenshots/settings) for people to look at.
#include "ScriptedUpdateController.h"
#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "settings/AboutSettingsView.h"
#include "settings/EcosystemSettingsView.h"
#include "settings/FileDialogFolder.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModelFixture.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using settingstest::ScriptedUpdateController;
using settingstest::UpdateState;
using test::WindowShot;

// How many pixels of region differ clearly from the background: drawn text and symbols.
int inkPixels(const QImage &image, const QRect &region, const QColor &background)
{
    const QRect area = region.intersected(image.rect());
    return area.width() * area.height() - test::pixelsNear(image, area, background, 120);
}

// A settings-sized window holding one pane in a scheme, inset as the detail area insets it.
std::unique_ptr<QWidget> windowFor(QWidget *pane, ColorScheme scheme, const QString &title,
                                   int height = 640)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    applyColorScheme(window.get(), scheme);
    window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(22, 22, 22, 22);
    pane->setParent(window.get());
    layout->addWidget(pane);
    window->resize(548, height); // the detail area beside the sidebar of a large window
    return window;
}

const char *schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

class SettingsPaneScreenshot : public viewmodeltest::ViewModelTest,
                               public ::testing::WithParamInterface<ColorScheme> {
protected:
    // As the application does: one button style and the scheme's palette for every window.
    void SetUp() override
    {
        applyApplicationAppearance(GetParam() == ColorScheme::dark ? PelloraAppearance::dark
                                                                   : PelloraAppearance::light);
    }

    void expectInked(const WindowShot &shot, const QWidget *part, const char *what,
                     int atLeast = 20)
    {
        ASSERT_NE(part, nullptr) << what;
        EXPECT_TRUE(part->isVisible()) << what;
        const QColor background = AppPalette::windowBackground().in(GetParam());
        EXPECT_GE(inkPixels(shot.image, shot.regionOf(part), background), atLeast)
            << what << " is not drawn; see " << shot.savedPath.toStdString();
    }
};

TEST_P(SettingsPaneScreenshot, Ecosystem)
{
    ViewModel &model = makeViewModel();
    auto *pane = new EcosystemSettingsView(model, EcosystemDialogs{});
    // Tall enough for every part without scrolling.
    auto window = windowFor(pane, GetParam(), QStringLiteral("Ecosystem"), 740);
    pane->findChild<QLineEdit *>(QStringLiteral("backupPassword"))
        ->setText(QStringLiteral("correct horse"));
    BackupImportPlan plan;
    plan.summary = {.archiveItemCount = 120,
                    .newItemCount = 97,
                    .duplicateItemCount = 23,
                    .identifierCollisionCount = 2,
                    .representationCount = 164,
                    .uncompressedByteCount = 4'812'000};
    model.setBackupImportPlan(plan);
    model.setEcosystemMessage(
        QStringLiteral("Backup validated. Review the import summary before continuing."));
    model.setEcosystemError(QStringLiteral("The backup password is incorrect."));
    window->show();
    ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
    const WindowShot shot = test::grabWindowWithFrame(
        window.get(), QStringLiteral("ecosystem-%1").arg(QLatin1String(schemeName(GetParam()))));

    EXPECT_TRUE(test::isNotBlank(shot));
    const auto part = [&](const char *name) {
        return window->findChild<QWidget *>(QString::fromLatin1(name));
    };
    expectInked(shot, part("portableBackup"), "the backup panel", 200);
    expectInked(shot, part("backupPassword"), "the password field (its dots)");
    expectInked(shot, part("exportBackup"), "Export Backup");
    expectInked(shot, part("importSummary"), "the import summary", 200);
    expectInked(shot, part("importValidatedBackup"), "Import Validated Backup");
    expectInked(shot, part("privateCloudSync"), "the sync panel", 200);
    // The outcome lines stand under the backup buttons that led to them, message first.
    expectInked(shot, part("ecosystemMessage"), "the message line", 100);
    expectInked(shot, part("ecosystemError"), "the error line", 100);
    EXPECT_TRUE(part("portableBackup")->isAncestorOf(part("ecosystemError")));
    EXPECT_LT(part("ecosystemMessage")->mapTo(window.get(), QPoint()).y(),
              part("ecosystemError")->mapTo(window.get(), QPoint()).y());
    EXPECT_EQ(shot.regionOf(part("ecosystemError")).height(), part("ecosystemError")->height())
        << "the error line is cut off; see " << shot.savedPath.toStdString();

    // The end of the pane: the automation note.
    auto *scroll = static_cast<QScrollArea *>(pane);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
    const WindowShot end = test::grabWindowWithFrame(
        window.get(),
        QStringLiteral("ecosystem-end-%1").arg(QLatin1String(schemeName(GetParam()))));
    expectInked(end, part("automation"), "the automation note", 100);
    // The password never shows as text.
    const QString shown =
        window->findChild<QLineEdit *>(QStringLiteral("backupPassword"))->displayText();
    EXPECT_EQ(shown.size(), 13);
    EXPECT_FALSE(shown.contains(QStringLiteral("horse")));
}

TEST_P(SettingsPaneScreenshot, AboutWithAnAvailableUpdate)
{
    ScriptedUpdateController updates(UpdateState::available);
    auto *pane = new AboutSettingsView(&updates.controller(), [] {});
    auto window = windowFor(pane, GetParam(), QStringLiteral("About"));
    window->show();
    // Showing the pane asked for a silent check; it finds the update again.
    updates.updater()->finishWithUpdate(
        {QStringLiteral("2.0"), QUrl(QStringLiteral("https://updates.example.org")), {}});
    ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
    const WindowShot shot = test::grabWindowWithFrame(
        window.get(), QStringLiteral("about-%1").arg(QLatin1String(schemeName(GetParam()))));

    EXPECT_TRUE(test::isNotBlank(shot));
    const auto part = [&](const char *name) {
        return window->findChild<QWidget *>(QString::fromLatin1(name));
    };
    expectInked(shot, part("appIdentity"), "the mark, name and version", 200);
    expectInked(shot, part("websiteLink"), "the website link");
    expectInked(shot, part("developerLink"), "the developer link");
    expectInked(shot, part("updateIndicator"), "the update indicator", 40);
    expectInked(shot, part("updateTitle"), "the update title");
    expectInked(shot, part("updateButton"), "Update to 2.0");
    expectInked(shot, part("downloadLink"), "Open Download Page");
    expectInked(shot, part("refreshButton"), "Refresh");
    expectInked(shot, part("privacyGuideButton"), "the guide button");
    // The indicator's disc and symbol are in the accent colour.
    const QColor accent = AppPalette::accent().in(GetParam());
    const int accentPixels =
        test::pixelsNear(shot.image, shot.regionOf(part("updateIndicator")), accent, 59);
    EXPECT_GT(accentPixels, 20) << shot.savedPath.toStdString();
}

TEST_P(SettingsPaneScreenshot, AboutWithoutAFeed)
{
    ScriptedUpdateController updates(UpdateState::feedNotConfigured);
    auto *pane = new AboutSettingsView(&updates.controller(), [] {});
    auto window = windowFor(pane, GetParam(), QStringLiteral("About"));
    window->show();
    ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
    const WindowShot shot = test::grabWindowWithFrame(
        window.get(),
        QStringLiteral("about-no-feed-%1").arg(QLatin1String(schemeName(GetParam()))));
    // One state: the panel says that this build checks for nothing, in a muted colour.
    expectInked(shot, window->findChild<QWidget *>(QStringLiteral("updateTitle")),
                "Not configured");
    expectInked(shot, window->findChild<QWidget *>(QStringLiteral("updateDetail")),
                "Update checks are not configured in this build.");
    expectInked(shot, window->findChild<QWidget *>(QStringLiteral("updateButton")),
                "the disabled update button");
    const QColor success = AppPalette::success().in(GetParam());
    EXPECT_LT(test::pixelsNear(shot.image,
                               shot.regionOf(window->findChild<QWidget *>(
                                   QStringLiteral("updateIndicator"))),
                               success, 59),
              5)
        << "no green beside a button that cannot check";
}

// The windows the settings open and Pellora does not draw itself, an alert and a file chooser,
// take the chosen scheme too.
TEST_P(SettingsPaneScreenshot, AlertAndFileChooserFollowTheScheme)
{
    const QColor background = AppPalette::windowBackground().in(GetParam());
    const auto expectMostlyBackground = [&](QWidget *window, const QString &name) {
        window->show();
        ASSERT_TRUE(test::waitUntilOnScreen(window));
        const WindowShot shot =
            test::grabWindowWithFrame(window, name + u'-' + QLatin1String(schemeName(GetParam())));
        const QRect area = shot.regionOf(window);
        EXPECT_GT(test::pixelsNear(shot.image, area, background, 24),
                  area.width() * area.height() / 3)
            << shot.savedPath.toStdString();
    };
    QMessageBox alert(QMessageBox::Warning, u"Clear all history?"_qs, u"Clear all history?"_qs,
                      QMessageBox::Cancel);
    alert.setInformativeText(u"This removes every item, pinned ones included."_qs);
    expectMostlyBackground(&alert, u"alert-clear-history"_qs);
    alert.hide();
    QFileDialog chooser;
    FileDialogFolder::prepare(chooser);
    chooser.resize(640, 420);
    expectMostlyBackground(&chooser, u"file-chooser"_qs);
    EXPECT_EQ(QDir(chooser.directory()).absolutePath(), QDir::home().absolutePath());
    applyApplicationAppearance(PelloraAppearance::system);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SettingsPaneScreenshot,
                         ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto &info) { return std::string(schemeName(info.param)); });

} // namespace
} // namespace pellora
