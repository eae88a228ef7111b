// The picker's widgets, offscreen, found by their object names and driven like a user would.
#include "PickerFixture.h"
#include "picker/ClipListModel.h"
#include "picker/ClipListView.h"
#include "picker/EmptyState.h"
#include "picker/FilterBar.h"
#include "picker/ItemActionsOverlay.h"
#include "picker/PermissionPlaceholder.h"
#include "picker/PickerButtons.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/PickerStyle.h"
#include "viewmodel/ViewModel.h"

#include "support/EventLoop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using pickertest::ItemSpec;

template <typename Widget> Widget *named(const QWidget *root, const QString &name)
{
    return root->findChild<Widget *>(name);
}

// What a menu entry reads on screen: "&&" shows one "&", a single "&" marks a mnemonic.
QString shownText(QString text)
{
    text.replace(u"&&"_qs, u"\u0001"_qs);
    text.remove(u'&');
    return text.replace(u'\u0001', u'&');
}

QStringList actionTitles(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            titles << shownText(action->text());
    }
    return titles;
}

// What each row of the list shows, headers included.
QStringList rowTexts(const ClipListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row).data().toString();
    return rows;
}

class PickerWidgetsTest : public pickertest::PickerTest {
protected:
    QList<ClipboardItem> threeItems()
    {
        return setHistory({{.title = u"Pinned note"_qs, .pinned = true},
                           {.title = u"First recent"_qs, .minutesAgo = 2},
                           {.title = u"Second recent"_qs, .minutesAgo = 3}});
    }
    QRect rectOf(const QString &identifier) const
    {
        ClipListView *list = column->list;
        return list->visualRect(list->indexOfIdentifier(identifier));
    }
};

TEST_F(PickerWidgetsTest, ClickingAnUnselectedRowPastesThatRow)
{
    const QList<ClipboardItem> items = threeItems();
    showColumn();
    ASSERT_EQ(viewModel->selectedClipIndex(), 0);
    const QString identifier = clipAccessibilityIdentifier(items.at(2).id());
    const QRect row = rectOf(identifier);
    ASSERT_TRUE(row.isValid()) << identifier.toStdString();
    QTest::mouseClick(column->list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(recorded.pasted.size(), 1u);
    EXPECT_EQ(recorded.pasted.front(), items.at(2).id());
    // Pasting does not select first.
    EXPECT_EQ(viewModel->selectedClipIndex(), 0);
}

TEST_F(PickerWidgetsTest, SectionsAndRowIdentityFollowPinning)
{
    const QList<ClipboardItem> items = threeItems();
    showColumn();
    ClipListModel *model = column->list->clipModel();
    EXPECT_EQ(rowTexts(*model), (QStringList{u"Pinned"_qs, u"Pinned note"_qs, u"Recent"_qs,
                                             u"First recent"_qs, u"Second recent"_qs}));
    const QModelIndex selected =
        column->list->indexOfIdentifier(clipAccessibilityIdentifier(items.at(0).id()));
    EXPECT_EQ(selected.data(ClipListModel::AccessibilityValueRole).toString(), u"Selected"_qs);
    EXPECT_TRUE(selected.data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(u"Result 1, Text, Pinned note, Shortcut 1"_qs));
    EXPECT_EQ(selected.data(Qt::AccessibleDescriptionRole).toString(),
              u"Press Return to paste or Ctrl+K for actions"_qs);

    setHistory({{.title = u"Only recent"_qs}});
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0).data().toString(), u"Recent"_qs);

    viewModel->setSelectedClipIndex(-1);
    for (int row = 0; row < model->rowCount(); ++row)
        EXPECT_NE(model->index(row).data(ClipListModel::AccessibilityValueRole).toString(),
                  u"Selected"_qs);
}

TEST_F(PickerWidgetsTest, AVisibleListThatMixesPinnedAndRecentItemsIsShownInSections)
{
    const QList<ClipboardItem> items = threeItems();
    showColumn();
    viewModel->setVisibleClips({items.at(1), items.at(0), items.at(2)});
    ClipListModel *model = column->list->clipModel();
    EXPECT_EQ(rowTexts(*model), (QStringList{u"Pinned"_qs, u"Pinned note"_qs, u"Recent"_qs,
                                             u"First recent"_qs, u"Second recent"_qs}));
    EXPECT_EQ(model->rowOfPosition(0), 3);
    EXPECT_EQ(model->rowOfPosition(1), 1);
    EXPECT_EQ(model->rowOfPosition(2), 4);
    EXPECT_EQ(model->rowOfPosition(3), std::nullopt);
    EXPECT_EQ(model->itemAt(2), std::nullopt) << "a header";
    EXPECT_EQ(model->itemAt(3)->id(), items.at(1).id());
}

TEST_F(PickerWidgetsTest, HoldModeDisablesSearchAndFilters)
{
    threeItems();
    showColumn();
    auto *field = named<QLineEdit>(column.get(), u"pellora.search"_qs);
    auto *filters = named<QToolButton>(column.get(), u"pellora.filters"_qs);
    ASSERT_TRUE(field && filters);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->placeholderText(), u"Search clipboard history"_qs);
    EXPECT_EQ(field->accessibleName(), u"Search clipboard history"_qs);

    viewModel->setPickerSearchEnabled(false);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(filters->isEnabled());
    EXPECT_EQ(field->placeholderText(), u"Hold mode — use ↑ and ↓ to select"_qs);
    QTest::keyClicks(field, u"abc"_qs);
    EXPECT_TRUE(viewModel->searchQuery().isEmpty());
}

TEST_F(PickerWidgetsTest, TypingClearingAndReturnInTheSearchField)
{
    const QList<ClipboardItem> items = threeItems();
    showColumn();
    auto *field = named<QLineEdit>(column.get(), u"pellora.search"_qs);
    auto *clear = named<QToolButton>(column.get(), u"pellora.search.clear"_qs);
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(field, u"second"_qs);
    EXPECT_EQ(viewModel->searchQuery(), u"second"_qs);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->accessibleName(), u"Clear search"_qs);
    ASSERT_EQ(viewModel->visibleClips().size(), 1);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(recorded.pasted.size(), 1u);
    EXPECT_EQ(recorded.pasted.front(), items.at(2).id());

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(viewModel->searchQuery().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());

    QTest::keyClicks(field, u"nothing matches"_qs);
    EXPECT_TRUE(column->emptyState->isVisible());
    EXPECT_EQ(column->emptyState->title(), u"No Matching Clips"_qs);
    recorded.pasted.clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(recorded.pasted.empty());
}

// Records the text a search field shows each time it paints.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLineEdit *field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }
    QStringList texts;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            texts.append(m_field->text());
        return false;
    }

private:
    QLineEdit *m_field;
};

// Filtering a long history takes longer than a frame: the letter is on the screen before it
// starts, whether typed into the field or added to the query by a key of the picker's own.
TEST_F(PickerWidgetsTest, TheTypedLetterIsPaintedBeforeTheListIsFiltered)
{
    threeItems();
    showColumn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    auto *field = named<QLineEdit>(column.get(), u"pellora.search"_qs);
    PaintedTexts painted(field);
    QStringList paintedWhenFiltered;
    QObject::connect(viewModel.get(), &ViewModel::visibleClipsChanged, field,
                     [&] { paintedWhenFiltered.append(painted.texts.join(u'|')); });

    QTest::keyClick(field, Qt::Key_S);
    viewModel->setSearchQuery(u"se"_qs);
    ASSERT_EQ(paintedWhenFiltered.size(), 2);
    EXPECT_TRUE(paintedWhenFiltered[0].endsWith(u"s"_qs)) << paintedWhenFiltered[0].toStdString();
    EXPECT_TRUE(paintedWhenFiltered[1].endsWith(u"se"_qs)) << paintedWhenFiltered[1].toStdString();
}

TEST_F(PickerWidgetsTest, FilterMenuWritesOneFieldAndResetKeepsTheSearch)
{
    setHistory({{.title = u"a"_qs, .application = u"Firefox"_qs, .applicationId = u"firefox"_qs},
                {.title = u"b"_qs}});
    showColumn();
    FilterBar *bar = column->filterBar;
    QMenu *menu = bar->filterMenu();
    EXPECT_EQ(actionTitles(menu),
              (QStringList{u"Type: All"_qs, u"Source: All"_qs, u"Age: Any time"_qs,
                           u"Pinned: Any"_qs, u"Reset All Filters"_qs}));
    QAction *reset = menu->findChild<QAction *>(u"pellora.filters.reset"_qs);
    ASSERT_TRUE(reset);
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(bar->filterButton()->accessibleName(), u"Filters"_qs);
    EXPECT_EQ(bar->filterButton()->toolTip(), u"Filter clipboard history"_qs);

    QMenu *source = menu->actions().at(1)->menu();
    EXPECT_EQ(actionTitles(source),
              (QStringList{u"All Applications"_qs, u"Firefox"_qs, u"Unknown Source"_qs}));
    source->actions().at(2)->trigger();
    EXPECT_EQ(viewModel->searchFilters().sourceApplicationBundleIdentifier, u"firefox"_qs);
    menu = bar->filterMenu();
    menu->actions().at(2)->menu()->actions().at(3)->trigger(); // Age: Past Week
    EXPECT_EQ(viewModel->searchFilters().age, ClipboardAgeFilter::oneWeek);
    EXPECT_EQ(viewModel->searchFilters().sourceApplicationBundleIdentifier, u"firefox"_qs);
    EXPECT_EQ(bar->filterButton()->accessibleName(), u"Filters, 2 active"_qs);
    EXPECT_EQ(bar->filterButton()->toolTip(), u"Edit active filters"_qs);

    viewModel->setSearchQuery(u"a"_qs);
    menu = bar->filterMenu();
    reset = menu->findChild<QAction *>(u"pellora.filters.reset"_qs);
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();
    EXPECT_FALSE(viewModel->searchFilters().hasActiveFilters());
    EXPECT_EQ(viewModel->searchQuery(), u"a"_qs);
}

TEST_F(PickerWidgetsTest, FilterMenuShowsNamesVerbatimInThePickersScheme)
{
    setHistory(
        {{.title = u"a"_qs, .application = u"Fish & Chips"_qs, .applicationId = u"fish.chips"_qs}});
    showColumn().setScheme(ColorScheme::dark);
    QMenu *menu = column->filterBar->filterMenu();
    QMenu *source = menu->actions().at(1)->menu();
    EXPECT_EQ(actionTitles(source), (QStringList{u"All Applications"_qs, u"Fish & Chips"_qs}));
    // The menus are windows of their own, yet dark like the picker, so their light icons show.
    const QColor dark = AppPalette::windowBackground().in(ColorScheme::dark);
    EXPECT_EQ(menu->palette().color(QPalette::Window), dark);
    EXPECT_EQ(source->palette().color(QPalette::Window), dark);
    EXPECT_EQ(menu->palette().color(QPalette::WindowText),
              AppPalette::primaryText(ColorScheme::dark));
}

// The windows Pellora does not draw itself (alerts, file choosers, menus) follow the chosen
// appearance, and back to the desktop's for "system"; push buttons get the desktop's padding.
TEST(ApplicationAppearanceTest, DialogsMenusAndButtonsFollowTheChosenAppearance)
{
    const QColor desktopWindow = desktopPalette().color(QPalette::Window);
    applyApplicationAppearance(PelloraAppearance::dark);
    const QColor dark = AppPalette::windowBackground().in(ColorScheme::dark);
    QMessageBox alert;
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    QMenu menu;
    for (const QWidget *window :
         {static_cast<const QWidget *>(&alert), static_cast<const QWidget *>(&files),
          static_cast<const QWidget *>(&menu)}) {
        EXPECT_EQ(window->palette().color(QPalette::Window), dark)
            << window->metaObject()->className();
        EXPECT_EQ(window->palette().color(QPalette::WindowText),
                  AppPalette::primaryText(ColorScheme::dark));
    }
    for (const QString &title : {u"Validate Import\u2026"_qs, u"Save Snippet"_qs}) {
        QPushButton button(title);
        EXPECT_GE(button.sizeHint().width(),
                  button.fontMetrics().horizontalAdvance(title) + 2 * buttonSidePadding)
            << title.toStdString();
    }

    applyApplicationAppearance(PelloraAppearance::system);
    EXPECT_EQ(QMessageBox().palette().color(QPalette::Window), desktopWindow);
}

TEST_F(PickerWidgetsTest, ActionOverlayFollowsAvailableActionsAndHandsOnTheChoice)
{
    setHistory({{.title = u"https://example.org/"_qs}, {.title = u"plain"_qs}});
    showColumn();
    ItemActionsOverlay *overlay = column->list->actionsOverlay();
    EXPECT_FALSE(overlay->isVisible());
    viewModel->setIsActionMenuPresented(true);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->accessibleName(), u"Item actions"_qs);
    EXPECT_EQ(overlay->actions(), viewModel->availableActions());
    EXPECT_TRUE(overlay->actions().contains(ClipboardItemAction::openURL));

    const auto entryTitles = [&] {
        QStringList titles;
        for (const QAbstractButton *entry : overlay->findChildren<QAbstractButton *>())
            titles << entry->text();
        return titles;
    };
    QStringList expected;
    for (ClipboardItemAction action : viewModel->availableActions())
        expected << menuTitle(action, *viewModel->selectedClip());
    EXPECT_EQ(entryTitles(), expected);

    viewModel->setSelectedClipIndex(1);
    EXPECT_EQ(overlay->actions(), viewModel->availableActions());
    EXPECT_FALSE(overlay->actions().contains(ClipboardItemAction::openURL));

    auto *pin = named<QAbstractButton>(overlay, u"pellora.action.togglePin"_qs);
    ASSERT_TRUE(pin);
    QTest::mouseClick(pin, Qt::LeftButton);
    ASSERT_EQ(recorded.actions.size(), 1u);
    EXPECT_EQ(recorded.actions.front().first, ClipboardItemAction::togglePin);
    EXPECT_EQ(recorded.actions.front().second, viewModel->visibleClips().at(1).id());

    viewModel->setSelectedClipIndex(7); // no selected item: no panel
    EXPECT_FALSE(overlay->isVisible());
    viewModel->setSelectedClipIndex(0);
    viewModel->setIsActionMenuPresented(false);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(PickerWidgetsTest, TheHighlightedActionIsAlwaysScrolledIntoView)
{
    setHistory({{.title = u"https://example.org/"_qs}});
    const ClipboardItem item = viewModel->clips().front();
    const QList<ClipboardItemAction> actions = viewModel->availableActions();
    ASSERT_GE(actions.size(), 6);
    QWidget host;
    host.resize(300, 200);
    auto *overlay = new ItemActionsOverlay(&host);
    overlay->setMaximumPanelHeight(3 * ItemActionsOverlay::entryHeight);
    overlay->setActions(item, actions, 0);
    host.show();
    QApplication::processEvents();

    const auto highlightedIsShown = [&](int position) {
        const auto *entry =
            named<QAbstractButton>(overlay, u"pellora.action."_qs + rawValue(actions.at(position)));
        const QWidget *viewport = entry->parentWidget()->parentWidget();
        const QRect place(entry->mapTo(viewport, QPoint()), entry->size());
        return viewport->rect().contains(place);
    };
    // Down through every entry, then Up back to the first: each step shows its entry at once.
    for (int position = 0; position < actions.size(); ++position) {
        overlay->setActions(item, actions, position);
        EXPECT_TRUE(highlightedIsShown(position)) << "down to " << position;
    }
    for (int position = int(actions.size()) - 1; position >= 0; --position) {
        overlay->setActions(item, actions, position);
        EXPECT_TRUE(highlightedIsShown(position)) << "up to " << position;
    }
    // Opened afresh with the highlight far down: shown once laid out.
    overlay->setActions(ClipboardItem(item.fields()), {}, 0);
    overlay->setActions(item, actions, int(actions.size()) - 1);
    EXPECT_TRUE(
        test::processEventsUntil([&] { return highlightedIsShown(int(actions.size()) - 1); }));
}

TEST_F(PickerWidgetsTest, HeaderPrivacyMenuAndStatus)
{
    threeItems();
    showColumn();
    PickerHeader *header = column->header;
    EXPECT_EQ(named<QLabel>(header, u"pellora.header.count"_qs)->text(), u"3 clips"_qs);
    EXPECT_EQ(named<QLabel>(header, u"pellora.header.status"_qs)->text(),
              u"Clipboard monitoring is active"_qs);
    EXPECT_EQ(actionTitles(header->privacyMenu()), QStringList{u"Ignore Next Copy"_qs});
    EXPECT_EQ(header->privacyMenuButton()->accessibleName(), u"Privacy controls"_qs);

    viewModel->setIgnoreNextCopyDeadline(clock.now().adding(600));
    viewModel->setIsPausedIndefinitely(true);
    column->refresh();
    EXPECT_EQ(header->privacyMenuButton()->accessibleName(),
              u"Privacy controls, next copy will be ignored"_qs);
    EXPECT_EQ(header->privacyMenuButton()->property("pelloraSymbol").toString(),
              u"hand.raised.fill"_qs);
    EXPECT_EQ(actionTitles(header->privacyMenu()),
              (QStringList{u"Resume Immediately"_qs, u"Ignore Next Copy"_qs}));
    header->privacyMenu()->actions().at(0)->trigger();
    EXPECT_FALSE(viewModel->isPausedIndefinitely());
    // Ignoring was on: the second choice turns it off.
    header->privacyMenu()->actions().at(0)->trigger();
    EXPECT_FALSE(viewModel->ignoreNextCopyDeadline().has_value());
}

TEST_F(PickerWidgetsTest, PlaceholderStandsInForTheListUntilCopyOnlyMode)
{
    threeItems();
    permissions = {false, false, false};
    viewModel->setPermissionSnapshot(permissions);
    showColumn();
    EXPECT_TRUE(column->placeholder->isVisible());
    EXPECT_FALSE(column->filterBar->isVisible());
    EXPECT_FALSE(column->list->isVisible());
    EXPECT_EQ(column->placeholder->accessibleName(),
              u"Automatic paste unavailable. Allow Automatic Pasting"_qs);
    EXPECT_EQ(named<QLabel>(column.get(), u"pellora.header.status"_qs)->text(),
              u"Allow Automatic Pasting"_qs);
    QTest::mouseClick(named<QPushButton>(column.get(), u"pellora.permissionPlaceholder.allow"_qs),
                      Qt::LeftButton);
    QTest::mouseClick(
        named<QPushButton>(column.get(), u"pellora.permissionPlaceholder.continueCopyOnly"_qs),
        Qt::LeftButton);
    EXPECT_EQ(recorded.calls, (QStringList{u"requestAccessibility"_qs, u"continueCopyOnly"_qs}));

    viewModel->setPermissionSnapshot({true, false, false});
    EXPECT_TRUE(named<QPushButton>(column.get(), u"pellora.permissionPlaceholder.allow"_qs)
                    ->property("pelloraProminent")
                    .toBool());
    EXPECT_EQ(column->placeholder->findChildren<PickerButton *>().size(), 2)
        << "checking again and copy-only, nothing else";

    viewModel->setAllowsPickerCopyOnlyMode(true);
    EXPECT_FALSE(column->placeholder->isVisible());
    EXPECT_TRUE(column->filterBar->isVisible());
    EXPECT_TRUE(column->list->isVisible());
}

TEST_F(PickerWidgetsTest, FooterCallsInOrderAndTakesFocusOnlyInAccessibilityMode)
{
    threeItems();
    showColumn();
    PickerFooter *footer = column->footer;
    EXPECT_EQ(footer->openSettingsButton()->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(footer->openSettingsButton(), Qt::LeftButton);
    QTest::mouseClick(footer->quitButton(), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, (QStringList{u"onOpenSettings"_qs, u"openSettings"_qs, u"quit"_qs}));
    EXPECT_EQ(footer->openSettingsButton()->accessibleName(), u"Open Settings"_qs);
    viewModel->setAccessibilityModeEnabled(true);
    EXPECT_EQ(footer->quitButton()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(column->list->focusPolicy(), Qt::StrongFocus);
}

TEST_F(PickerWidgetsTest, EmptyHistoryShowsTheEmptyStateEvenWhileSearching)
{
    setHistory({});
    showColumn();
    EXPECT_TRUE(column->emptyState->isVisible());
    EXPECT_EQ(column->emptyState->title(), u"No clips yet"_qs);
    viewModel->setSearchQuery(u"x"_qs);
    EXPECT_EQ(column->emptyState->title(), u"No clips yet"_qs);
    viewModel->setIsMonitoringEnabled(false);
    EXPECT_EQ(column->emptyState->title(), u"Monitoring is paused"_qs);
}

TEST_F(PickerWidgetsTest, InAccessibilityModeTheFocusedRowIsTheSelection)
{
    threeItems();
    viewModel->setAccessibilityModeEnabled(true);
    showColumn();
    ClipListView *list = column->list;
    QTest::keyClick(list, Qt::Key_Down); // over the "Recent" title onto the first recent item
    EXPECT_EQ(viewModel->selectedClipIndex(), 1);
    QTest::keyClick(list, Qt::Key_Up); // back over the title
    EXPECT_EQ(viewModel->selectedClipIndex(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(recorded.pasted.size(), 1u);
    EXPECT_EQ(recorded.pasted.front(), viewModel->visibleClips().at(0).id());
}

TEST_F(PickerWidgetsTest, ALongListWorksOutOnlyTheRowsOnScreen)
{
    std::vector<ItemSpec> specs;
    for (int i = 0; i < 10'000; ++i)
        specs.push_back({.title = u"clip number %1"_qs.arg(i), .minutesAgo = double(i)});
    setHistory(specs);
    viewModel->setSearchQuery(u"clip"_qs); // a search shows every match
    ASSERT_EQ(viewModel->visibleClips().size(), 10'000);
    showColumn();
    ClipListModel *model = column->list->clipModel();
    column->list->viewport()->grab();
    EXPECT_GT(model->presentedRowCount(), 0);
    EXPECT_LT(model->presentedRowCount(), 40);

    viewModel->setSelectedClipIndex(9'999);
    column->list->viewport()->grab();
    EXPECT_TRUE(column->list->viewport()->rect().intersects(
        column->list->visualRect(model->index(*model->rowOfPosition(9'999)))))
        << "the selected row is scrolled into view";
    EXPECT_LT(model->presentedRowCount(), 80);
}

} // namespace
} // namespace pellora
