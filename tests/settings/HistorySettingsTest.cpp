// The History pane: tiles, limits, clearing with its confirmation and the storage problem.
#include "SettingsFixture.h"
#include "settings/HistorySettingsPresentation.h"
#include "settings/HistorySettingsView.h"
#include "settings/MessagePanel.h"
#include "settings/MetricTile.h"
#include "settings/SettingsControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace pellora {
namespace {

using settingstest::SettingsTest;
using viewmodeltest::textItem;

TEST(HistorySettingsPresentationTest, TilesChoicesAndMenuForEmptyAndFullHistory)
{
    HistorySettingsState empty;
    empty.latestClipTitle = u"None"_qs;
    empty.maximumStoredClips = 100;
    empty.maximumStoredBytes = 8 * bytesPerMegabyte;
    empty.retentionPeriod = HistoryRetentionPeriod::oneMonth;
    const HistorySettingsPresentation none = presentHistorySettings(empty);
    EXPECT_EQ(none.itemsValue, u"0"_qs);
    EXPECT_EQ(none.storageValue, formattedByteCount(0));
    EXPECT_EQ(none.latestClipTitle, u"None"_qs);
    EXPECT_FALSE(none.clearMenuEnabled);
    EXPECT_EQ(none.maximumItemsLabel, u"Maximum Items: 100"_qs);
    EXPECT_EQ(none.maximumItemSizeIndex, 1);
    EXPECT_EQ(none.retentionIndex, 2);
    EXPECT_EQ(none.maximumTotalStorageIndex, 0); // no cap: "No Limit"

    HistorySettingsState full = empty;
    full.itemCount = 12345;
    full.totalStoredBytes = 3'500'000;
    full.latestClipTitle = u"Latest"_qs;
    full.maximumHistoryStorageBytes = bytesPerGigabyte;
    full.persistenceError = u"Clipboard history storage is unavailable."_qs;
    const HistorySettingsPresentation some = presentHistorySettings(full);
    EXPECT_EQ(some.itemsValue, u"12345"_qs); // no grouping separator
    EXPECT_EQ(some.storageValue, formattedByteCount(3'500'000));
    EXPECT_TRUE(some.clearMenuEnabled);
    EXPECT_EQ(some.maximumTotalStorageIndex, 4);
    EXPECT_EQ(some.storageProblem, u"Clipboard history storage is unavailable."_qs);

    // Stored values no choice lists select nothing.
    HistorySettingsState odd = empty;
    odd.maximumStoredBytes = 3 * bytesPerMegabyte;
    odd.maximumHistoryStorageBytes = 300 * bytesPerMegabyte;
    const HistorySettingsPresentation unlisted = presentHistorySettings(odd);
    EXPECT_EQ(unlisted.maximumItemSizeIndex, -1);
    EXPECT_EQ(unlisted.maximumTotalStorageIndex, -1);
}

TEST(HistorySettingsPresentationTest, ChoiceTablesCountBinaryUnits)
{
    EXPECT_EQ(maximumItemSizeChoices[0].bytes, 2'097'152);
    EXPECT_EQ(maximumItemSizeChoices[2].bytes, 26'214'400);
    EXPECT_EQ(maximumTotalStorageChoices[1].bytes, 104'857'600);
    EXPECT_EQ(maximumTotalStorageChoices[3].bytes, 524'288'000);
    EXPECT_EQ(maximumTotalStorageChoices[4].bytes, 1'073'741'824);
    QStringList menu;
    for (const ClearMenuEntry &entry : clearMenuEntries) {
        menu << entry.title.toString();
        EXPECT_EQ(entry.asksFirst, entry.range == HistoryClearRange::everything);
    }
    EXPECT_EQ(menu, QStringList({u"Last 5 Minutes"_qs, u"Last 15 Minutes"_qs,
                                 u"Last 60 Minutes"_qs, u"Today"_qs, u"All Unpinned"_qs,
                                 u"Everything"_qs}));
}

class HistorySettingsViewTest : public SettingsTest {
protected:
    // Three items, the oldest pinned, then the pane over them.
    void seedAndShow()
    {
        storeItems({textItem(u"pinned"_qs, clock.now().adding(-3600 * 30)),
                    textItem(u"older"_qs, clock.now().adding(-120)),
                    textItem(u"latest"_qs, clock.now().adding(-60))});
        makeViewModel();
        viewModel->togglePin(clipTitled(u"pinned"_qs));
        show();
    }
    void show()
    {
        pane = std::make_unique<HistorySettingsView>(environment());
        pane->resize(520, 460);
        pane->show();
    }
    QStringList titlesLeft() const { return viewmodeltest::titles(viewModel->clips()); }
    QAction *menuEntry(const QString &title) const
    {
        const auto *button = named<QPushButton>(pane.get(), u"clearHistoryMenu"_qs);
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    std::unique_ptr<HistorySettingsView> pane;
};

TEST_F(HistorySettingsViewTest, EmptyHistoryShowsZeroNoneAndNoMenu)
{
    show();
    EXPECT_EQ(named<MetricTile>(pane.get(), u"itemsTile"_qs)->value(), u"0"_qs);
    EXPECT_EQ(named<QLabel>(pane.get(), u"lastCopiedValue"_qs)->text(), u"None"_qs);
    EXPECT_FALSE(named<QPushButton>(pane.get(), u"clearHistoryMenu"_qs)->isEnabled());
    EXPECT_FALSE(named(pane.get(), u"storageProblemPanel"_qs)->isVisible());
}

TEST_F(HistorySettingsViewTest, ClearingByRangeAndEverythingOnlyAfterConfirmation)
{
    seedAndShow();
    EXPECT_EQ(named<MetricTile>(pane.get(), u"itemsTile"_qs)->value(), u"3"_qs);
    EXPECT_EQ(named<QLabel>(pane.get(), u"lastCopiedValue"_qs)->text(), u"latest"_qs);

    menuEntry(u"Everything"_qs)->trigger();
    QMessageBox *question = pane->confirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), u"Clear all history?"_qs);
    EXPECT_EQ(question->informativeText(),
              u"This includes pinned items and every stored representation."_qs);
    EXPECT_EQ(question->defaultButton()->text(), u"Cancel"_qs);
    named<QPushButton>(question, u"cancelClearEverything"_qs)->click();
    QApplication::processEvents();
    EXPECT_EQ(titlesLeft().size(), 3);

    // No question for the other ranges; pinned items stay.
    menuEntry(u"All Unpinned"_qs)->trigger();
    EXPECT_EQ(pane->confirmation(), nullptr);
    EXPECT_EQ(titlesLeft(), QStringList{u"pinned"_qs});
    EXPECT_EQ(named<MetricTile>(pane.get(), u"itemsTile"_qs)->value(), u"1"_qs);

    menuEntry(u"Everything"_qs)->trigger();
    ASSERT_NE(pane->confirmation(), nullptr);
    named<QPushButton>(pane->confirmation(), u"confirmClearEverything"_qs)->click();
    QApplication::processEvents();
    EXPECT_TRUE(titlesLeft().isEmpty());
    EXPECT_FALSE(named<QPushButton>(pane.get(), u"clearHistoryMenu"_qs)->isEnabled());
}

TEST_F(HistorySettingsViewTest, LimitsWriteOnlyWhenChosenAndKeepUnlistedValues)
{
    viewModel->setMaximumStoredBytes(3 * bytesPerMegabyte);
    takeEvents();
    show();
    EXPECT_TRUE(takeEvents().empty()) << "showing the pane sent an event";
    auto *size = named<SegmentedChoice>(pane.get(), u"maximumItemSizePicker"_qs);
    EXPECT_EQ(size->currentIndex(), -1);
    EXPECT_EQ(viewModel->maximumStoredBytes(), 3 * bytesPerMegabyte);
    size->segment(2)->click();
    EXPECT_EQ(viewModel->maximumStoredBytes(), 25 * bytesPerMegabyte);

    auto *total = named<QComboBox>(pane.get(), u"maximumTotalStoragePicker"_qs);
    total->activated(3);
    EXPECT_EQ(viewModel->maximumHistoryStorageBytes(), 500 * bytesPerMegabyte);
    auto *retention = named<QComboBox>(pane.get(), u"retentionPicker"_qs);
    retention->activated(0);
    EXPECT_EQ(viewModel->retentionPeriod(), HistoryRetentionPeriod::oneDay);

    auto *items = named<SettingsStepper>(pane.get(), u"maximumItemsStepper"_qs);
    viewModel->setMaximumStoredClips(10);
    items->decrementButton()->click();
    EXPECT_EQ(viewModel->maximumStoredClips(), 10);
    items->incrementButton()->click();
    EXPECT_EQ(viewModel->maximumStoredClips(), 20);
    EXPECT_EQ(items->label(), u"Maximum Items: 20"_qs);
    viewModel->setMaximumStoredClips(1000);
    EXPECT_FALSE(items->incrementButton()->isEnabled());
}

TEST_F(HistorySettingsViewTest, LongLatestTitleKeepsBothEnds)
{
    const QString title = u"Beginning "_qs + QString(u"middle "_qs).repeated(60) + u"the end"_qs;
    storeItems({textItem(title, clock.now().adding(-60))});
    makeViewModel();
    show();
    const auto *latest = named<QLabel>(pane.get(), u"lastCopiedValue"_qs);
    EXPECT_TRUE(latest->text().startsWith(u"Beginning"_qs)) << latest->text().toStdString();
    EXPECT_TRUE(latest->text().endsWith(u"the end"_qs));
    EXPECT_TRUE(latest->text().contains(QChar(0x2026)));
    EXPECT_LE(latest->fontMetrics().horizontalAdvance(latest->text()), latest->width());
}

TEST_F(HistorySettingsViewTest, StorageProblemShownWholeUntilDismissed)
{
    show();
    const QString problem = QString(u"The history file could not be written. "_qs).repeated(6);
    viewModel->setPersistenceError(problem);
    auto *panel = named<MessagePanel>(pane.get(), u"storageProblemPanel"_qs);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->title(), u"History Storage"_qs);
    EXPECT_EQ(panel->message(), problem);
    named<QPushButton>(panel, u"dismissStorageProblem"_qs)->click();
    EXPECT_EQ(viewModel->persistenceError(), std::nullopt);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace pellora
