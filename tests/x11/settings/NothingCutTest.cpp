// Every settings pane at the window's default size, the import summary among them, and the
// backup file dialogs, on a real X server: no control is squashed below its size hint or cut
// by the edge of a part that does not scroll, and the file list shows each column whole. The
// same cases run at twice the scale (QT_SCALE_FACTOR=2, see CMakeLists.txt). The pictures are
// kept in the build folder (screenshots/settings).
#include "SettingsFixture.h"
#include "settings/ContentView.h"
#include "settings/FileDialogFolder.h"
#include "settings/SettingsSection.h"
#include "support/EventLoop.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class KeepPicturesInTheBuild : public ::testing::Environment {
public:
    void SetUp() override { test::keepScreenshotsIn(PELLORA_SETTINGS_SCREENSHOTS); }
};
const auto *const keepPictures = ::testing::AddGlobalTestEnvironment(new KeepPicturesInTheBuild);

QString scaleName()
{
    return u"%1x"_qs.arg(qApp->devicePixelRatio());
}

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QSlider *>(widget);
}

std::string describe(const QWidget *widget)
{
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return (widget->metaObject()->className() + u" "_qs + widget->objectName() + u" \""_qs +
            text + u"\""_qs)
        .toStdString();
}

// The parts of `widget` that its ancestors up to `root` cut off: a part that does not scroll
// shows only what lies within it; the content of a scroll area is cut only at its sides (it
// scrolls up and down).
::testing::AssertionResult liesWithinItsParents(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *ancestor = widget->parentWidget();
         ancestor && ancestor != root->parentWidget(); ancestor = ancestor->parentWidget()) {
        const QRect area(widget->mapTo(ancestor, QPoint()), widget->size());
        const auto *scroll = qobject_cast<const QScrollArea *>(ancestor->parentWidget());
        const bool scrolls = scroll && scroll->viewport() == ancestor;
        const bool inside = scrolls ? area.left() >= 0 && area.right() <= ancestor->width() - 1
                                    : ancestor->rect().contains(area);
        if (inside && scrolls)
            break; // what is cut above it is only what is scrolled out of view
        if (!inside)
            return ::testing::AssertionFailure()
                   << describe(widget) << " at " << area.x() << "," << area.y() << " "
                   << area.width() << "x" << area.height() << " is cut by "
                   << ancestor->metaObject()->className() << " "
                   << ancestor->objectName().toStdString() << " of " << ancestor->width() << "x"
                   << ancestor->height();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult keepsItsSize(const QWidget *control)
{
    const QSize hint = control->sizeHint();
    // A button's text is never elided; fields, lists and sliders may be narrower than they
    // would like, but none is lower.
    const bool wholeWidth = qobject_cast<const QAbstractButton *>(control) != nullptr;
    if (control->height() >= hint.height() && (!wholeWidth || control->width() >= hint.width()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << describe(control) << " is " << control->width() << "x" << control->height()
           << " but needs " << hint.width() << "x" << hint.height();
}

void expectNothingCut(const QWidget *pane)
{
    for (const QWidget *widget : pane->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(pane->window()))
            continue;
        if (isControl(widget)) {
            EXPECT_TRUE(keepsItsSize(widget));
            EXPECT_TRUE(liesWithinItsParents(widget, pane));
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->wordWrap()) {
            EXPECT_TRUE(test::showsItsWholeText(label));
            EXPECT_TRUE(liesWithinItsParents(label, pane));
        }
    }
}

class NothingCutTest : public settingstest::SettingsTest,
                       public ::testing::WithParamInterface<SettingsSection> {};

TEST_P(NothingCutTest, EveryControlOfThePaneIsWhole)
{
    makeViewModel();
    if (GetParam() == SettingsSection::ecosystem) {
        BackupImportPlan plan;
        plan.summary = {.archiveItemCount = 1200,
                        .newItemCount = 970,
                        .duplicateItemCount = 230,
                        .identifierCollisionCount = 2,
                        .representationCount = 1640,
                        .uncompressedByteCount = 48'120'000};
        viewModel->setBackupImportPlan(plan);
        viewModel->setEcosystemMessage(
            u"Backup validated. Review the import summary before continuing."_qs);
    }
    ContentView window(environment());
    window.selectSection(GetParam());
    window.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&window));
    const test::WindowShot shot = test::grabWindowWithFrame(
        &window, u"whole-"_qs + rawValue(GetParam()) + u"-"_qs + scaleName());
    EXPECT_TRUE(test::isNotBlank(shot));
    auto *detail = window.findChild<QWidget *>(u"settingsDetail"_qs);
    ASSERT_NE(detail, nullptr);
    expectNothingCut(detail);
    // A pane that scrolls shows its last controls whole at its end (the import summary's
    // buttons among them).
    for (QScrollArea *scroll : detail->findChildren<QScrollArea *>()) {
        if (!scroll->isVisibleTo(&window))
            continue;
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        for (const QWidget *control : scroll->widget()->findChildren<QWidget *>()) {
            if (!isControl(control) || !control->isVisibleTo(&window))
                continue;
            const QRect area(control->mapTo(scroll->viewport(), QPoint()), control->size());
            EXPECT_LE(area.bottom(), scroll->viewport()->height() - 1)
                << describe(control) << " cannot be scrolled into view";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panes, NothingCutTest, ::testing::ValuesIn(allSettingsSections),
                         [](const auto &info) { return rawValue(info.param).toStdString(); });

// The summary that a validation brings stands under the backup panel, mostly below the pane's
// lower edge at the window's default size: its buttons are scrolled into view as it comes.
TEST_F(NothingCutTest, TheImportSummarysButtonsComeIntoViewWithIt)
{
    makeViewModel();
    ContentView window(environment());
    window.selectSection(SettingsSection::ecosystem);
    window.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&window));
    BackupImportPlan plan;
    plan.summary.archiveItemCount = 12;
    plan.summary.identifierCollisionCount = 1;
    // As a validation leaves them: the plan and its message under the backup buttons.
    viewModel->setBackupImportPlan(plan);
    viewModel->setEcosystemMessage(
        u"Backup validated. Review the import summary before continuing."_qs);
    auto *scroll = window.findChild<QScrollArea *>(u"ecosystemSettings"_qs);
    ASSERT_NE(scroll, nullptr);
    // Laid out (the buttons stand under the summary's rows, not at its corner) and in view.
    const auto shown = [&] {
        const auto *import = window.findChild<QWidget *>(u"importValidatedBackup"_qs);
        return import && import->isVisible() && import->y() > 0 &&
               scroll->viewport()->rect().contains(
                   QRect(import->mapTo(scroll->viewport(), QPoint()), import->size()));
    };
    EXPECT_TRUE(test::processEventsUntil(shown, 5));
    ASSERT_TRUE(test::waitUntilOnScreen(&window));
    const test::WindowShot shot =
        test::grabWindowWithFrame(&window, u"whole-import-summary-"_qs + scaleName());
    EXPECT_TRUE(shown()) << "see " << shot.savedPath.toStdString();
}

// The backup dialogs list the files of a folder with their size, kind and date: each column
// shows its entries whole, the date with its time, whatever widths were saved before.
TEST(BackupFileDialogTest, TheFileListShowsEachColumnWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile backup(folder.filePath(u"Pellora Backup.pellorabackup"_qs));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("{}");
    backup.close();
    FileDialogFolder::rememberFolderOf(backup.fileName());

    QFileDialog dialog;
    FileDialogFolder::prepare(dialog);
    auto *list = dialog.findChild<QTreeView *>(u"treeView"_qs);
    ASSERT_NE(list, nullptr);
    // The width a column needs for its entries, as the list's delegate draws them.
    const auto needed = [list](int column) {
        return static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(column);
    };
    // As a desktop that saved narrow columns before would have it.
    for (int column = 1; column < list->header()->count(); ++column)
        list->header()->resizeSection(column, 40);
    dialog.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&dialog));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10));
    // The columns take their entries' widths once the folder is read.
    test::processEventsUntil(
        [&] { return list->header()->sectionSize(3) >= needed(3); }, 5);
    const test::WindowShot shot =
        test::grabWindowWithFrame(&dialog, u"file-dialog-"_qs + scaleName());
    EXPECT_TRUE(test::isNotBlank(shot));
    for (int column = 0; column < list->header()->count(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(list->header()->sectionSize(column), needed(column))
            << "see " << shot.savedPath.toStdString();
    }
    EXPECT_LE(list->header()->length(), list->viewport()->width())
        << "the columns run past the list";
}

} // namespace
} // namespace pellora
