// The picker's parts on a real X server, in their main states, checked on their pixels. The
// pictures are kept in the build folder (screenshots/picker) for people to look at.
#include "PickerFixture.h"
#include "picker/AppPalette.h"
#include "picker/ClipListModel.h"
#include "picker/ClipListView.h"
#include "picker/EmptyState.h"
#include "picker/FilterBar.h"
#include "picker/ItemActionsOverlay.h"
#include "picker/PermissionPlaceholder.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/ThumbnailCache.h"
#include "support/EventLoop.h"
#include "storage/HistoryStoreTexts.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace pellora {
namespace {

using pickertest::ItemSpec;
using test::WindowShot;

class KeepPicturesInTheBuild : public ::testing::Environment {
public:
    void SetUp() override { test::keepScreenshotsIn(PELLORA_PICKER_SCREENSHOTS); }
};
const auto *const keepPictures = ::testing::AddGlobalTestEnvironment(new KeepPicturesInTheBuild);

std::vector<ItemSpec> aDaysWork()
{
    return {
        {.title = u"Weekly standup notes"_qs,
         .minutesAgo = 60 * 26,
         .application = u"Text Editor"_qs,
         .applicationId = u"org.gnome.TextEditor"_qs,
         .pinned = true},
        {.title = u"Signature"_qs, .minutesAgo = 60 * 24 * 9, .pinned = true, .snippet = true},
        {.title = u"https://example.org/pellora/release-notes"_qs,
         .minutesAgo = 2,
         .application = u"Firefox"_qs,
         .applicationId = u"firefox"_qs},
        {.title = u"Screenshot"_qs,
         .kind = ClipboardItem::Kind::image,
         .minutesAgo = 7,
         .application = u"Screenshot"_qs,
         .recognizedText = u"Total 42"_qs},
        {.title = u"quarterly-report.pdf"_qs,
         .kind = ClipboardItem::Kind::file,
         .minutesAgo = 45,
         .filePath = u"/nonexistent/pellora/quarterly-report.pdf"_qs},
        {.title = u"SELECT id, title FROM clips WHERE pinned = 1 ORDER BY copied DESC;"_qs,
         .minutesAgo = 90,
         .application = u"Terminal"_qs},
        {.title = u"Meeting moved to Thursday"_qs,
         .kind = ClipboardItem::Kind::richText,
         .minutesAgo = 180,
         .application = u"Thunderbird"_qs,
         .payloadCount = 2},
        {.title = u"#3B82F6"_qs, .minutesAgo = 60 * 30, .application = u"Inkscape"_qs},
    };
}

struct PickerState {
    const char *name;
    bool withHistory;
    std::function<void(ViewModel &)> prepare;
    ColorScheme scheme = ColorScheme::light;
    // The parts that must be seen.
    bool list = true;
    bool placeholder = false;
    QString emptyTitle = {};
    bool overlay = false;
    // The text the error line must show.
    QString errorLine = {};
};

void PrintTo(const PickerState &state, std::ostream *out)
{
    *out << state.name;
}

class PickerOnScreenTest : public pickertest::PickerTest,
                           public ::testing::WithParamInterface<PickerState> {
protected:
    void SetUp() override
    {
        if (GetParam().withHistory)
            setHistory(aDaysWork());
        GetParam().prepare(*viewModel);
        showColumn();
        column->setScheme(GetParam().scheme);
        column->setWindowTitle(u"Pellora"_qs);
        column->refresh();
        // Thumbnails arrive from their worker before the picture is taken.
        column->list->thumbnails()->waitForPending();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(test::waitUntilOnScreen(column.get()));
        shot = test::grabWindowWithFrame(column.get(), QString::fromLatin1(GetParam().name));
        ASSERT_FALSE(shot.savedPath.isEmpty()) << "no picture saved";
    }

    QColor accent() const { return AppPalette::accent().in(GetParam().scheme); }

    WindowShot shot;
};

TEST_P(PickerOnScreenTest, ShowsTheStatesParts)
{
    const PickerState &state = GetParam();
    EXPECT_TRUE(test::isNotBlank(shot));
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(column->header))) << "empty header";
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(column->footer))) << "empty footer";
    if (state.scheme == ColorScheme::light) {
        for (QLabel *label : column->header->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                EXPECT_TRUE(test::showsItsWholeText(label)) << label->text().toStdString();
            }
        }
    } else {
        // The dark window background fills the picture.
        const QColor background = AppPalette::windowBackground().in(ColorScheme::dark);
        EXPECT_GT(test::pixelsNear(shot.image, shot.regionOf(column.get()), background, 12),
                  shot.regionOf(column.get()).width() * shot.regionOf(column.get()).height() / 2);
        // Every part follows the scheme: light text on the dark controls too.
        const QColor text = AppPalette::primaryText(ColorScheme::dark);
        for (const QWidget *part : {static_cast<const QWidget *>(column->header),
                                    static_cast<const QWidget *>(column->filterBar->filterButton()),
                                    static_cast<const QWidget *>(column->footer)}) {
            EXPECT_GT(test::pixelsNear(shot.image, shot.regionOf(part), text, 60), 10)
                << part->objectName().toStdString() << " has no light text";
        }
    }

    EXPECT_EQ(column->list->isVisible(), state.list);
    EXPECT_EQ(column->placeholder->isVisible(), state.placeholder);
    if (state.list) {
        // The selected row stands out in the accent colour.
        const ClipListModel *model = column->list->clipModel();
        const std::optional<int> row = model->rowOfPosition(viewModel->selectedClipIndex());
        ASSERT_TRUE(row);
        QRect selected = column->list->visualRect(model->index(*row));
        selected.translate(column->list->viewport()->mapTo(column.get(), QPoint(0, 0)));
        selected.translate(shot.regionOf(column.get()).topLeft());
        EXPECT_GT(test::pixelsNear(shot.image, selected, accent()), 20) << "no selection drawn";
        EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(column->list)));
    }
    if (state.placeholder) {
        const auto *title =
            column->placeholder->findChild<QLabel *>(u"pellora.permissionPlaceholder.title"_qs);
        EXPECT_TRUE(test::hasDarkTextOnBackground(shot, title));
        EXPECT_TRUE(test::showsItsWholeText(column->placeholder->findChild<QLabel *>(
            u"pellora.permissionPlaceholder.explanation"_qs)));
    }
    if (!state.emptyTitle.isEmpty()) {
        ASSERT_TRUE(column->emptyState->isVisible());
        EXPECT_EQ(column->emptyState->title(), state.emptyTitle);
        EXPECT_TRUE(test::hasDarkTextOnBackground(
            shot, column->emptyState->findChild<QLabel *>(u"pellora.emptyState.title"_qs)));
    }
    if (!state.errorLine.isEmpty()) {
        const auto *line = column->findChild<QLabel *>(u"pellora.picker.error"_qs);
        ASSERT_TRUE(line && line->isVisible()) << "no error line";
        EXPECT_EQ(line->text(), state.errorLine);
        EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(line))) << "the error is not drawn";
        EXPECT_TRUE(test::showsItsWholeText(line));
    }
    ItemActionsOverlay *overlay = column->list->actionsOverlay();
    EXPECT_EQ(overlay->isVisible(), state.overlay);
    if (state.overlay) {
        EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(overlay))) << "empty action panel";
    }
}

const PickerState states[] = {
    {"EmptyHistory", false, [](ViewModel &) {}, ColorScheme::light, false, false,
     u"No clips yet"_qs},
    {"PinnedAndRecent", true, [](ViewModel &viewModel) { viewModel.setSelectedClipIndex(2); }},
    {"SearchWithFilters", true,
     [](ViewModel &viewModel) {
         viewModel.setSearchQuery(u"e"_qs);
         viewModel.setSearchFilters({ClipboardItem::Kind::text, std::nullopt,
                                     ClipboardAgeFilter::oneWeek, ClipboardPinnedFilter::any});
     }},
    {"PermissionPlaceholder", true,
     [](ViewModel &viewModel) {
         viewModel.setPermissionSnapshot({false, false, false});
     },
     ColorScheme::light, false, true},
    {"AccessibilityMode",
     true,
     [](ViewModel &viewModel) {
         viewModel.setAccessibilityModeEnabled(true);
         viewModel.setSelectedClipIndex(2);
         viewModel.setIsActionMenuPresented(true);
     },
     ColorScheme::light,
     true,
     false,
     {},
     true},
    {"DarkAppearance",
     true,
     [](ViewModel &viewModel) {
         viewModel.setSelectedClipIndex(3);
         viewModel.setIsActionMenuPresented(true);
         viewModel.setSelectedActionIndex(2);
     },
     ColorScheme::dark,
     true,
     false,
     {},
     true},
    // The count's widest text: the status line beside it still shows whole.
    {"HundredThousandClips", false,
     [](ViewModel &viewModel) {
         QList<ClipboardItem> items;
         const Date copied = Date::fromUnixSeconds(1'700'000'000);
         for (int index = 0; index < 100'000; ++index)
             items.append(viewmodeltest::textItem(u"Copied %1"_qs.arg(index), copied));
         viewModel.setClips(items);
         viewModel.refreshVisibleClips();
     }},
    {"HistoryCannotBeSaved",
     true,
     [](ViewModel &viewModel) {
         viewModel.setStorageError(
             u"Clipboard history metadata could not be saved: No space left on device"_qs);
     },
     ColorScheme::light,
     true,
     false,
     {},
     false,
     u"Clipboard history metadata could not be saved: No space left on device"_qs},
    // The longest of the storage's messages, whole on its lines.
    {"EveryChangeSavedOnAFullDisk",
     true,
     [](ViewModel &viewModel) {
         viewModel.setStorageError(historyStoreTexts().tidyingFailedDiskFull);
     },
     ColorScheme::light,
     true,
     false,
     {},
     false,
     historyStoreTexts().tidyingFailedDiskFull},
};

INSTANTIATE_TEST_SUITE_P(Picker, PickerOnScreenTest, ::testing::ValuesIn(states),
                         [](const ::testing::TestParamInfo<PickerState> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pellora
