// The item actions of the picker, its preview and its sheets: pin, delete with the queue and
// the pinned confirmation, edits, snippets, addresses, files, recognized text, detected values
// and clearing by range, with their events and failures.
#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

using Announcement = RecordingAccessibilityAnnouncer::Announcement;

class ViewModelItemActionsTest : public ViewModelTest {
protected:
    static Event historyAction(const QString &action, const QString &kind)
    {
        return {u"history_action"_qs, {{u"action"_qs, action}, {u"content_type"_qs, kind}}};
    }
};

TEST_F(ViewModelItemActionsTest, PinningIsStoredReportedAndSpoken)
{
    ViewModel &model = makeModelWith({textItem(u"a"_qs, clock.now())});
    speakInAccessibilityMode();
    model.togglePin(clipTitled(u"a"_qs));
    EXPECT_TRUE(clipTitled(u"a"_qs).isPinned());
    EXPECT_TRUE(store->listClips().first().isPinned());
    EXPECT_TRUE(model.visibleClips().first().isPinned());
    model.togglePin(clipTitled(u"a"_qs));
    EXPECT_FALSE(store->listClips().first().isPinned());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{historyAction(u"pinned"_qs, u"Text"_qs),
                                                historyAction(u"unpinned"_qs, u"Text"_qs)}));
    EXPECT_EQ(announcer.announcements,
              (std::vector<Announcement>{{u"Pinned a"_qs, 50}, {u"Unpinned a"_qs, 50}}));
}

TEST_F(ViewModelItemActionsTest, DeletingAnItemTakesItOutOfTheQueue)
{
    ViewModel &model =
        makeModelWith({textItem(u"a"_qs, clock.now()), imageItem(u"b"_qs, clock.now().adding(1)),
                       textItem(u"c"_qs, clock.now().adding(2))});
    PasteQueueState queue;
    for (const QString &title : {u"a"_qs, u"b"_qs, u"c"_qs})
        queue.enqueue(clipTitled(title).id());
    model.setPasteQueue(queue);
    const ClipboardItem b = clipTitled(u"b"_qs);

    model.deleteClip(b);

    EXPECT_EQ(titles(model.clips()), (QStringList{"c", "a"}));
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"c", "a"}));
    ASSERT_EQ(model.pasteQueue().entries.size(), 2);
    EXPECT_EQ(model.pasteQueue().entries.at(0), queue.entries.at(0));
    EXPECT_EQ(model.pasteQueue().entries.at(1), queue.entries.at(2));
    EXPECT_EQ(model.pasteQueue().nextOriginalPosition, 3);
    Event deleted = historyAction(u"item_deleted"_qs, u"Image"_qs);
    deleted.parameters.insert(u"was_pinned"_qs, 0);
    EXPECT_EQ(takeEvents(), std::vector<Event>{deleted});

    // A pinned item waits for the confirmation; without one nothing happens.
    model.togglePin(clipTitled(u"c"_qs));
    takeEvents();
    model.confirmPendingPinnedDeletion();
    EXPECT_EQ(model.clips().size(), 2);
    model.setPendingPinnedDeletion(clipTitled(u"c"_qs));
    model.confirmPendingPinnedDeletion();
    EXPECT_FALSE(model.pendingPinnedDeletion());
    EXPECT_EQ(titles(model.clips()), (QStringList{"a"}));
    deleted = historyAction(u"item_deleted"_qs, u"Text"_qs);
    deleted.parameters.insert(u"was_pinned"_qs, 1);
    EXPECT_EQ(takeEvents(), std::vector<Event>{deleted});
}

TEST_F(ViewModelItemActionsTest, SavedEditsFollowTheEditSheetRules)
{
    struct Case {
        const char *name;
        std::optional<QString> editedBefore;
        QString title;
        std::optional<QString> note;
        std::optional<QString> text;
        QString titleAfter;
        std::optional<QString> noteAfter;
        std::optional<QString> editedAfter;
        bool textEdited;
    };
    const Case cases[] = {
        {"blank title kept", {}, u" \n "_qs, {}, u"body"_qs, u"body"_qs, {}, {}, false},
        {"title as typed", {}, u"  New  "_qs, {}, u"body"_qs, u"  New  "_qs, {}, {}, false},
        {"note trimmed",
         {},
         u"t"_qs,
         u"  a note \n"_qs,
         u"body"_qs,
         u"t"_qs,
         u"a note"_qs,
         {},
         false},
        {"blank note removed", {}, u"t"_qs, u"   "_qs, u"body"_qs, u"t"_qs, {}, {}, false},
        {"text changed, trimmed",
         {},
         u"t"_qs,
         {},
         u"  other \n"_qs,
         u"t"_qs,
         {},
         u"other"_qs,
         true},
        {"blank text", {}, u"t"_qs, {}, u"  "_qs, u"t"_qs, {}, {}, true},
        {"unchanged text keeps the edit",
         u"edited"_qs,
         u"t"_qs,
         {},
         u"edited"_qs,
         u"t"_qs,
         {},
         u"edited"_qs,
         false},
        {"no text removes the edit", u"edited"_qs, u"t"_qs, {}, {}, u"t"_qs, {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem original = textItem(u"body"_qs, clock.now());
        if (c.editedBefore)
            original = original.updatingDetails(original.title(), {}, c.editedBefore);
        ViewModel &model = makeModelWith({original});
        speakInAccessibilityMode();
        const ClipboardItem before = model.clips().first();
        model.setEditingClip(before);
        takeEvents();

        model.saveClipEdits(before, c.title, c.note, c.text);

        const ClipboardItem after = store->listClips().first();
        EXPECT_EQ(after.title(), c.titleAfter);
        EXPECT_EQ(after.note(), c.noteAfter);
        EXPECT_EQ(after.editedText(), c.editedAfter);
        EXPECT_EQ(model.clips().first(), after);
        EXPECT_FALSE(model.editingClip());
        Event edited = historyAction(u"item_edited"_qs, u"Text"_qs);
        edited.parameters.insert(u"has_note"_qs, c.noteAfter ? 1 : 0);
        edited.parameters.insert(u"text_edited"_qs, c.textEdited ? 1 : 0);
        EXPECT_EQ(takeEvents(), std::vector<Event>{edited});
        EXPECT_EQ(announcer.announcements,
                  (std::vector<Announcement>{{u"Saved changes to "_qs + before.title(), 50}}));
        announcer.announcements.clear();
        store = nullptr;
        viewModel.reset();
        fileSystem.removeItem(fileSystem.path(u"History"_qs));
    }
}

TEST_F(ViewModelItemActionsTest, ASnippetIsRemoved)
{
    const ClipboardItem snippet =
        textItem(u"s"_qs, clock.now()).updatingSnippet(SnippetDefinition{.templateText = u"s"_qs});
    ViewModel &model = makeModelWith({snippet});
    model.removeSnippet(clipTitled(u"s"_qs));
    EXPECT_FALSE(clipTitled(u"s"_qs).snippet());
    EXPECT_FALSE(store->listClips().first().snippet());
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{{u"snippet_action"_qs, {{u"action"_qs, u"removed"_qs}}}}));
}

TEST_F(ViewModelItemActionsTest, OnlyWebAddressesAreOpenedAndFilesRevealed)
{
    const QString first = fileSystem.path(u"one.txt"_qs);
    const QString second = fileSystem.path(u"two.txt"_qs);
    ViewModel &model = makeModelWith({
        textItem(u" HTTPS://example.org/a \n"_qs, clock.now()),
        textItem(u"file:///etc/passwd"_qs, clock.now().adding(1)),
        textItem(u"javascript:alert(1)"_qs, clock.now().adding(2)),
        fileItem(u"files"_qs, {first, second}, clock.now().adding(3)),
    });
    clock.advance(60);

    model.openClipURL(clipTitled(u" HTTPS://example.org/a \n"_qs));
    model.openClipURL(clipTitled(u"file:///etc/passwd"_qs));
    model.openClipURL(clipTitled(u"javascript:alert(1)"_qs));
    model.openClipURL(clipTitled(u"files"_qs));
    EXPECT_EQ(desktopOpener.openedUrls, (QList<QUrl>{QUrl(u"https://example.org/a"_qs)}));
    EXPECT_EQ(clipTitled(u" HTTPS://example.org/a \n"_qs).lastUsedAt(), clock.now());
    EXPECT_FALSE(clipTitled(u"file:///etc/passwd"_qs).lastUsedAt());

    model.revealClipFiles(clipTitled(u"files"_qs)); // missing files are still shown where they were
    model.revealClipFiles(clipTitled(u"javascript:alert(1)"_qs));
    EXPECT_EQ(desktopOpener.revealedFiles,
              (QList<QList<QUrl>>{{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}}));
    EXPECT_EQ(clipTitled(u"files"_qs).lastUsedAt(), clock.now());

    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{
                  {u"clipboard_action"_qs, {{u"action"_qs, u"url_opened"_qs}}},
                  {u"clipboard_action"_qs,
                   {{u"action"_qs, u"files_revealed"_qs}, {u"file_count"_qs, u"2_5"_qs}}}}));
}

TEST_F(ViewModelItemActionsTest, RecognizedTextIsCopiedAndReportedEvenWhenRefused)
{
    const ClipboardItem shot =
        imageItem(u"shot"_qs, clock.now()).updatingImageAnalysis(u"Invoice 42"_qs, {});
    ViewModel &model = makeModelWith({shot, imageItem(u"plain"_qs, clock.now().adding(1))});
    clock.advance(60);
    const Event copied{u"clipboard_action"_qs, {{u"action"_qs, u"recognized_text_copied"_qs}}};

    model.copyRecognizedText(clipTitled(u"plain"_qs));
    EXPECT_TRUE(takeEvents().empty());

    model.copyRecognizedText(clipTitled(u"shot"_qs));
    EXPECT_EQ(pasteboard.contents().first().data(PasteboardType::string), "Invoice 42");
    EXPECT_EQ(clipTitled(u"shot"_qs).lastUsedAt(), clock.now());
    EXPECT_EQ(takeEvents(), std::vector<Event>{copied});

    pasteboard.refuseNextWrite();
    model.copyRecognizedText(clipTitled(u"shot"_qs));
    EXPECT_EQ(model.persistenceError(), u"Linux rejected the restored clipboard transaction."_qs);
    EXPECT_EQ(takeEvents(), std::vector<Event>{copied});
}

TEST_F(ViewModelItemActionsTest, DetectedValuesAreCopiedInTheChosenForm)
{
    struct Case {
        SmartContentMatch match;
        bool alternate;
        QString copied;
        QString type;
    };
    const Case cases[] = {
        {{SmartContentKind::color, u"#FF0000"_qs, u"rgb(255, 0, 0)"_qs},
         false,
         u"#FF0000"_qs,
         u"Color"_qs},
        {{SmartContentKind::color, u"#FF0000"_qs, u"rgb(255, 0, 0)"_qs},
         true,
         u"rgb(255, 0, 0)"_qs,
         u"Color"_qs},
        {{SmartContentKind::email, u"a@b.example"_qs, {}}, true, u"a@b.example"_qs, u"Email"_qs},
        {{SmartContentKind::qrCode, u"WIFI:S:x;;"_qs, {}}, false, u"WIFI:S:x;;"_qs, u"QR Code"_qs},
    };
    ViewModel &model = makeModelWith({textItem(u"a"_qs, clock.now())});
    for (const Case &c : cases) {
        model.copySmartValue(c.match, c.alternate);
        EXPECT_EQ(pasteboard.contents().first().data(PasteboardType::string), c.copied.toUtf8());
        EXPECT_EQ(takeEvents(), (std::vector<Event>{{u"clipboard_action"_qs,
                                                     {{u"action"_qs, u"smart_value_copied"_qs},
                                                      {u"smart_type"_qs, c.type},
                                                      {u"alternate"_qs, c.alternate ? 1 : 0}}}}));
    }
    EXPECT_FALSE(clipTitled(u"a"_qs).lastUsedAt()); // a detected value is no use of the item
}

TEST_F(ViewModelItemActionsTest, OnlyDetectedWebAddressesAreOpened)
{
    struct Case {
        SmartContentKind kind;
        QString value;
        bool opens;
    };
    const Case cases[] = {
        {SmartContentKind::url, u"HTTPS://example.org"_qs, true},
        {SmartContentKind::qrCode, u"http://example.org/q"_qs, true},
        {SmartContentKind::email, u"http://example.org"_qs, false},
        {SmartContentKind::phone, u"tel:+441234"_qs, false},
        {SmartContentKind::url, u"mailto:a@b.example"_qs, false},
        {SmartContentKind::qrCode, u"file:///etc/passwd"_qs, false},
        {SmartContentKind::qrCode, u"javascript:alert(1)"_qs, false},
        {SmartContentKind::url, u" https://example.org"_qs, false}, // not trimmed
        {SmartContentKind::url, u"example.org"_qs, false},          // no scheme
    };
    ViewModel &model = makeModelWith({});
    for (const Case &c : cases) {
        desktopOpener.openedUrls.clear();
        model.openSmartContentURL({c.kind, c.value, {}});
        const std::vector<Event> events = takeEvents();
        if (c.opens) {
            EXPECT_EQ(desktopOpener.openedUrls, (QList<QUrl>{QUrl(c.value)}));
            EXPECT_EQ(events, (std::vector<Event>{{u"clipboard_action"_qs,
                                                   {{u"action"_qs, u"smart_url_opened"_qs},
                                                    {u"smart_type"_qs, rawValue(c.kind)}}}}));
        } else {
            EXPECT_TRUE(desktopOpener.openedUrls.isEmpty()) << c.value.toStdString();
            EXPECT_TRUE(events.empty()) << c.value.toStdString();
        }
    }
}

TEST_F(ViewModelItemActionsTest, ClearingARangeReportsHowManyWentAndSelectsTheFirstRow)
{
    const Date now = clock.now();
    ViewModel &model =
        makeModelWith({textItem(u"old"_qs, now.adding(-3600)), textItem(u"pinned"_qs, now),
                       textItem(u"new"_qs, now.adding(-10))});
    model.togglePin(clipTitled(u"pinned"_qs));
    model.setSelectedClipIndex(2);
    takeEvents();
    const auto cleared = [](const char *range, const char *count) {
        return Event{u"history_action"_qs,
                     {{u"action"_qs, u"history_cleared"_qs},
                      {u"range"_qs, QString::fromLatin1(range)},
                      {u"removed_count"_qs, QString::fromLatin1(count)}}};
    };

    model.clearHistory(HistoryClearRange::lastFiveMinutes);
    EXPECT_EQ(titles(model.clips()), (QStringList{"pinned", "old"}));
    EXPECT_EQ(model.selectedClipIndex(), 0);
    model.setSelectedClipIndex(1);
    model.clearHistory(HistoryClearRange::lastFiveMinutes); // nothing left in the range
    EXPECT_EQ(model.selectedClipIndex(), 0);
    model.clearHistory(HistoryClearRange::everything);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(store->listClips().isEmpty());
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{cleared("lastFiveMinutes", "1"), cleared("lastFiveMinutes", "0"),
                                  cleared("everything", "2_5")}));
}

TEST_F(ViewModelItemActionsTest, AStoreFailureIsShownWithoutEventOrAnnouncement)
{
    ViewModel &model = makeModelWith({textItem(u"a"_qs, clock.now())});
    speakInAccessibilityMode();
    const ClipboardItem a = clipTitled(u"a"_qs);
    model.setEditingClip(a);
    fileSystem.failAlways(FileSystemStep::writeFileAtomically);
    const std::function<void()> changes[] = {
        [&] { model.togglePin(a); },
        [&] { model.deleteClip(a); },
        [&] { model.saveClipEdits(a, u"new"_qs, {}, {}); },
        [&] { model.clearHistory(HistoryClearRange::everything); },
    };
    for (const auto &change : changes) {
        model.setPersistenceError(std::nullopt);
        change();
        ASSERT_TRUE(model.persistenceError());
        EXPECT_TRUE(model.persistenceError()->startsWith(
            u"Clipboard history metadata could not be saved: "_qs))
            << model.persistenceError()->toStdString();
    }
    EXPECT_EQ(model.editingClip(), a); // the sheet stays open
    EXPECT_EQ(titles(model.clips()), (QStringList{"a"}));
    EXPECT_FALSE(model.clips().first().isPinned());
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(announcer.announcements.empty());
}

TEST_F(ViewModelItemActionsTest, WithoutAStoreNothingChangesAndNothingIsReported)
{
    ViewModel &model = makeViewModelWithoutHistory();
    const ClipboardItem a = textItem(u"a"_qs, clock.now());
    model.setPasteQueue({});
    const std::function<void()> changes[] = {
        [&] { model.togglePin(a); },
        [&] { model.deleteClip(a); },
        [&] { model.saveClipEdits(a, u"new"_qs, {}, {}); },
        [&] { model.removeSnippet(a); },
        [&] { model.clearHistory(HistoryClearRange::allUnpinned); },
    };
    takeEvents();
    for (const auto &change : changes) {
        model.setPersistenceError(std::nullopt);
        change();
        EXPECT_EQ(model.persistenceError(), u"Clipboard history storage is unavailable."_qs);
    }
    EXPECT_TRUE(takeEvents().empty());
}

} // namespace
} // namespace pellora::viewmodeltest
