// The picker session: its start, moving the selection, number shortcuts, the pinned and recent
// sections, the source filter's choices, the action menu, the preview and the sheets.
#include "viewmodel/ViewModelFixture.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

ClipboardItem fromApplication(const QString &title, Date date,
                              const std::optional<QString> &bundleIdentifier,
                              const std::optional<QString> &name)
{
    ClipboardItem::Fields fields = textItem(title, date).fields();
    fields.searchIndex.reset();
    fields.sourceApplicationBundleIdentifier = bundleIdentifier;
    fields.sourceApplicationName = name;
    return ClipboardItem(fields);
}

ClipboardItem pinned(const ClipboardItem &item)
{
    ClipboardItem::Fields fields = item.fields();
    fields.searchIndex.reset();
    fields.isPinned = true;
    return ClipboardItem(fields);
}

class ViewModelPickerTest : public ViewModelTest {
protected:
    // History newest first: the given titles, the first newest.
    ViewModel &makeModelShowing(const QStringList &newestFirst,
                                const QStringList &pinnedTitles = {})
    {
        ViewModel &model = makeViewModel();
        QList<ClipboardItem> clips;
        for (qsizetype i = 0; i < newestFirst.size(); ++i) {
            const ClipboardItem item = textItem(newestFirst.at(i), clock.now().adding(-i));
            clips.append(pinnedTitles.contains(item.title()) ? pinned(item) : item);
        }
        model.setClips(clips);
        model.refreshVisibleClips();
        takeEvents();
        return model;
    }
};

TEST_F(ViewModelPickerTest, ASessionStartsWithAFreshPicker)
{
    ViewModel &model = makeModelShowing({u"c"_qs, u"b"_qs, u"a"_qs});
    model.setSearchQuery(u"b"_qs);
    model.setIsActionMenuPresented(true);
    model.setIsPreviewPresented(true);
    model.setSelectedActionIndex(2);
    model.setAllowsPickerCopyOnlyMode(true);
    model.setSelectedClipIndex(1);
    permissions = {true, false, false};
    const QUuid previousSession = model.pickerSessionID();
    takeEvents();
    const int requestsBefore = postEventAccessRequests;

    model.beginPickerSession(false);

    EXPECT_EQ(postEventAccessRequests, requestsBefore + 1); // permissions refreshed, retrying
    EXPECT_FALSE(model.allowsPickerCopyOnlyMode());
    EXPECT_FALSE(model.pickerSearchEnabled());
    EXPECT_EQ(model.searchQuery(), u""_qs);
    EXPECT_FALSE(model.isActionMenuPresented());
    EXPECT_FALSE(model.isPreviewPresented());
    EXPECT_EQ(model.selectedActionIndex(), 0);
    EXPECT_EQ(model.selectedClipIndex(), 0);
    EXPECT_NE(model.pickerSessionID(), previousSession);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(takeEvents(), (std::vector<Event>{
                                {u"search_used"_qs, {{u"action"_qs, u"query_cleared"_qs}}},
                                {u"picker_session"_qs,
                                 {{u"action"_qs, u"started"_qs}, {u"item_count"_qs, u"2_5"_qs}}}}));

    model.beginPickerSession(true);
    EXPECT_TRUE(model.pickerSearchEnabled());
}

TEST_F(ViewModelPickerTest, TheSelectionStopsAtBothEnds)
{
    ViewModel &model = makeModelShowing({u"c"_qs, u"b"_qs, u"a"_qs});
    const int moves[] = {-1, 1, 1, 1, -1, -1, -1};
    const int expected[] = {0, 1, 2, 2, 1, 0, 0};
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        moves[i] < 0 ? model.selectPreviousClip() : model.selectNextClip();
        EXPECT_EQ(model.selectedClipIndex(), expected[i]) << i;
    }

    ViewModel &empty = makeModelShowing({});
    empty.setSelectedClipIndex(3);
    empty.selectNextClip();
    empty.selectPreviousClip();
    EXPECT_EQ(empty.selectedClipIndex(), 3);
}

TEST_F(ViewModelPickerTest, NumbersFollowTheHistoryOrderUnlessSearchingOrFiltering)
{
    // "a" is pinned, so it is shown first though it is the oldest.
    ViewModel &model = makeModelShowing({u"c"_qs, u"b"_qs, u"a"_qs}, {u"a"_qs});
    ASSERT_EQ(titles(model.visibleClips()), (QStringList{"a", "c", "b"}));
    struct Case {
        int number;
        std::optional<QString> item;
        int selectedAfter;
    };
    const Case cases[] = {
        {1, u"c"_qs, 1}, {3, u"a"_qs, 0}, {2, u"b"_qs, 2}, {0, {}, 2}, {4, {}, 2}, {-1, {}, 2},
    };
    for (const Case &c : cases) {
        const std::optional<ClipboardItem> item = model.selectClipAtShortcutNumber(c.number);
        EXPECT_EQ(item ? std::optional<QString>(item->title()) : std::nullopt, c.item) << c.number;
        EXPECT_EQ(model.selectedClipIndex(), c.selectedAfter) << c.number;
    }
    EXPECT_EQ(model.shortcutNumber(model.clips().at(0).id()), 1);
    EXPECT_EQ(model.shortcutNumber(model.clips().at(2).id()), 3);
    EXPECT_EQ(model.shortcutNumber(QUuid::createUuid()), std::nullopt);

    // A search of one space numbers the visible list.
    model.setSearchQuery(u" "_qs);
    ASSERT_EQ(titles(model.visibleClips()).first(), u"a"_qs);
    EXPECT_EQ(model.shortcutNumber(model.visibleClips().first().id()), 1);
    EXPECT_EQ(model.selectClipAtShortcutNumber(1)->title(), u"a"_qs);
    EXPECT_EQ(model.selectedClipIndex(), 0);
}

TEST_F(ViewModelPickerTest, OnlyTheFirstNineHaveNumbersAndHiddenItemsKeepTheSelection)
{
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names.append(QString::number(i));
    ViewModel &model = makeModelShowing(names);
    EXPECT_EQ(model.shortcutNumber(model.clips().at(8).id()), 9);
    EXPECT_EQ(model.shortcutNumber(model.clips().at(9).id()), std::nullopt);

    // Items beyond the short list keep their numbers but cannot be selected.
    model.setVisibleMenuItemCount(2);
    model.setSelectedClipIndex(1);
    EXPECT_EQ(model.selectClipAtShortcutNumber(5)->title(), u"5"_qs);
    EXPECT_EQ(model.selectedClipIndex(), 1);
}

TEST_F(ViewModelPickerTest, DigitsAreAppendedToTheSearch)
{
    ViewModel &model = makeModelShowing({u"a1"_qs, u"b"_qs});
    model.appendSearchDigit(1);
    model.appendSearchDigit(0);
    EXPECT_EQ(model.searchQuery(), u"10"_qs);
    model.setSearchQuery(u"a"_qs);
    takeEvents();
    model.appendSearchDigit(1);
    EXPECT_EQ(model.searchQuery(), u"a1"_qs);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"a1"}));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelPickerTest, PinnedAndRecentSectionsSplitTheVisibleList)
{
    ViewModel &model = makeModelShowing({u"d"_qs, u"c"_qs, u"b"_qs, u"a"_qs}, {u"b"_qs, u"d"_qs});
    EXPECT_EQ(titles(model.pinnedVisibleClips()), (QStringList{"d", "b"}));
    EXPECT_EQ(titles(model.unpinnedVisibleClips()), (QStringList{"c", "a"}));
}

TEST_F(ViewModelPickerTest, SourceChoicesNameEachApplicationOnceSortedByName)
{
    ViewModel &model = makeViewModel();
    const Date now = clock.now();
    model.setClips({
        fromApplication(u"1"_qs, now, u"org.gnome.TextEditor"_qs, u"beta"_qs),
        fromApplication(u"2"_qs, now, u"org.kde.kate"_qs, u"kate"_qs),
        fromApplication(u"3"_qs, now, {}, {}),
        fromApplication(u"4"_qs, now, u"org.gnome.TextEditor"_qs, u"Text Editor"_qs),
        fromApplication(u"5"_qs, now, u"Zed.app"_qs, {}),
        fromApplication(u"6"_qs, now, u"org.example.Alpha"_qs, u"Älpha"_qs),
    });
    const QList<ClipboardSourceApplication> expected = {
        {u"org.example.Alpha"_qs, u"Älpha"_qs},
        {u"org.kde.kate"_qs, u"kate"_qs}, // case does not count, accents sort as letters
        {u"org.gnome.TextEditor"_qs, u"Text Editor"_qs}, // the later item's name
        {u"__pellora_unknown_source__"_qs, u"Unknown Source"_qs},
        {u"Zed.app"_qs, u"Zed.app"_qs},
    };
    EXPECT_EQ(model.sourceApplications(), expected);

    model.setClips({fromApplication(u"1"_qs, now, u"org.kde.kate"_qs, u"kate"_qs)});
    EXPECT_EQ(model.sourceApplications(),
              (QList<ClipboardSourceApplication>{{u"org.kde.kate"_qs, u"kate"_qs}}));
}

TEST_F(ViewModelPickerTest, ResettingFiltersReportsTheChangeAndTheReset)
{
    ViewModel &model = makeModelShowing({u"a"_qs});
    model.setSearchFilters(pinnedFilter(ClipboardPinnedFilter::pinned));
    EXPECT_TRUE(model.visibleClips().isEmpty());
    takeEvents();
    model.resetFilters();
    EXPECT_EQ(model.searchFilters(), ClipboardSearchFilters());
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"a"}));
    const std::vector<Event> events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].parameters.value(u"action"_qs), u"filters_changed"_qs);
    EXPECT_EQ(events[1], (Event{u"search_used"_qs, {{u"action"_qs, u"filters_reset"_qs}}}));
}

TEST_F(ViewModelPickerTest, MenuAndPreviewNeedASelectedRow)
{
    ViewModel &empty = makeModelShowing({});
    empty.toggleActionMenu();
    empty.togglePreview();
    EXPECT_FALSE(empty.isActionMenuPresented());
    EXPECT_FALSE(empty.isPreviewPresented());
    EXPECT_TRUE(takeEvents().empty());

    ViewModel &model = makeModelShowing({u"a"_qs});
    model.selectNextAction(); // closed: nothing moves
    EXPECT_EQ(model.selectedActionIndex(), 0);

    model.toggleActionMenu();
    EXPECT_TRUE(model.isActionMenuPresented());
    const int last = int(model.availableActions().size()) - 1;
    for (int i = 0; i < last + 3; ++i)
        model.selectNextAction();
    EXPECT_EQ(model.selectedActionIndex(), last);
    model.selectPreviousAction();
    EXPECT_EQ(model.selectedActionIndex(), last - 1);
    model.toggleActionMenu();
    EXPECT_FALSE(model.isActionMenuPresented());
    EXPECT_EQ(model.selectedActionIndex(), 0);
    model.selectPreviousAction();
    EXPECT_EQ(model.selectedActionIndex(), 0);

    model.togglePreview();
    model.togglePreview();
    EXPECT_FALSE(model.isPreviewPresented());
    const auto event = [](const char *name, const char *action) {
        return Event{QString::fromLatin1(name), {{u"action"_qs, QString::fromLatin1(action)}}};
    };
    Event opened = event("clipboard_action", "preview_opened");
    opened.parameters.insert(u"content_type"_qs, u"Text"_qs);
    Event closed = event("clipboard_action", "preview_closed");
    closed.parameters.insert(u"content_type"_qs, u"Text"_qs);
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{event("picker_session", "action_menu_opened"),
                                  event("picker_session", "action_menu_closed"), opened, closed}));
}

TEST_F(ViewModelPickerTest, OpeningASheetClosesTheActionMenu)
{
    ViewModel &model = makeModelShowing({u"a"_qs});
    const ClipboardItem item = model.clips().first();
    ClipboardItem::Fields fields = item.fields();
    fields.searchIndex.reset();
    fields.snippet = SnippetDefinition{.templateText = u"a"_qs};
    const ClipboardItem snippet(fields);

    struct Case {
        const char *name;
        std::function<void()> open;
        std::function<std::optional<ClipboardItem>()> sheet;
        Event event;
    };
    const Case cases[] = {
        {"editor",
         [&] { model.openEditor(item); },
         [&] { return model.editingClip(); },
         {u"clipboard_action"_qs,
          {{u"action"_qs, u"editor_opened"_qs}, {u"content_type"_qs, u"Text"_qs}}}},
        {"transformer",
         [&] { model.openTransformer(item); },
         [&] { return model.transformingClip(); },
         {u"clipboard_action"_qs,
          {{u"action"_qs, u"transformer_opened"_qs}, {u"content_type"_qs, u"Text"_qs}}}},
        {"snippet creator",
         [&] { model.openSnippetEditor(item); },
         [&] { return model.snippetEditingClip(); },
         {u"snippet_action"_qs, {{u"action"_qs, u"creator_opened"_qs}}}},
    };
    for (const Case &c : cases) {
        model.setIsActionMenuPresented(true);
        takeEvents();
        c.open();
        EXPECT_FALSE(model.isActionMenuPresented()) << c.name;
        EXPECT_EQ(c.sheet(), item) << c.name;
        EXPECT_EQ(takeEvents(), std::vector<Event>{c.event}) << c.name;
    }
    model.openSnippetEditor(snippet);
    EXPECT_EQ(model.snippetEditingClip(), snippet);
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{{u"snippet_action"_qs, {{u"action"_qs, u"editor_opened"_qs}}}}));
}

TEST_F(ViewModelPickerTest, AnActionOnAnItemWithMissingFilesIsRefusedWithItsText)
{
    ViewModel &model = makeViewModel();
    const QString present = fileSystem.path(u"here.txt"_qs);
    const QString gone = fileSystem.path(u"gone.txt"_qs);
    fileSystem.writeFileAtomically(present, "x");
    const ClipboardItem files = fileItem(u"files"_qs, {present, gone}, clock.now());
    const ClipboardItem whole = fileItem(u"whole"_qs, {present}, clock.now());
    const ClipboardItem text = textItem(u"text"_qs, clock.now());

    EXPECT_TRUE(model.reportMissingFiles(files));
    EXPECT_EQ(model.persistenceError(), u"Missing file: "_qs + gone);
    model.setPersistenceError(u"kept"_qs);
    EXPECT_FALSE(model.reportMissingFiles(whole));
    EXPECT_EQ(model.persistenceError(), u"kept"_qs);

    struct Case {
        ClipboardItemAction action;
        const ClipboardItem *item;
        bool refused;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {ClipboardItemAction::paste, &files, true, u"Missing file: "_qs + gone},
        {ClipboardItemAction::copy, &files, true, u"Missing file: "_qs + gone},
        {ClipboardItemAction::addToQueue, &files, true, u"Missing file: "_qs + gone},
        {ClipboardItemAction::revealInFileManager, &files, false, u"kept"_qs},
        {ClipboardItemAction::paste, &whole, false, u"kept"_qs},
        // Not offered for another reason: no file is missing, so no text.
        {ClipboardItemAction::copyRecognizedText, &text, true, std::nullopt},
    };
    for (const Case &c : cases) {
        model.setPersistenceError(u"kept"_qs);
        EXPECT_EQ(model.reportUnavailableAction(c.action, *c.item), c.refused)
            << rawValue(c.action).toStdString();
        EXPECT_EQ(model.persistenceError(), c.error) << rawValue(c.action).toStdString();
    }
}

} // namespace
} // namespace pellora::viewmodeltest
