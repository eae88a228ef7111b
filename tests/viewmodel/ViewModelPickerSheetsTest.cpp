// The snippet sheet's save and the paste-queue panel's edits, without any window.
#include "viewmodel/ViewModelFixture.h"

#include "services/PelloraAnalytics.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelPickerSheetsTest : public ViewModelTest {
protected:
    static Event snippetEvent(const char *action, int folder, int keyword, int expansion)
    {
        return {u"snippet_action"_qs,
                {{u"action"_qs, QString::fromLatin1(action)},
                 {u"has_folder"_qs, folder},
                 {u"has_keyword"_qs, keyword},
                 {u"expansion_enabled"_qs, expansion}}};
    }

    static Event queueEvent(const char *action, qsizetype count)
    {
        return {u"paste_queue_action"_qs,
                {{u"action"_qs, QString::fromLatin1(action)},
                 {u"queue_count"_qs, analyticsCountBucket(count)}}};
    }
};

TEST_F(ViewModelPickerSheetsTest, SnippetSaveStoresTheFieldsByTheSheetRules)
{
    struct Case {
        const char *name;
        ViewModel::SnippetEdits edits;
        // None: the item's own title stays.
        std::optional<QString> title;
        SnippetDefinition stored;
        Event event;
    };
    const Case cases[] = {
        {"keyword trimmed, template kept as typed",
         {u"Sig"_qs, u" Work "_qs, u"  ;sig "_qs, u"\n Best,\n"_qs, true},
         u"Sig"_qs,
         {u"Work"_qs, u";sig"_qs, u"\n Best,\n"_qs, true},
         snippetEvent("created", 1, 1, 1)},
        {"a blank keyword saves expansion off although the switch is on",
         {u"Sig"_qs, QString(), u"   "_qs, u"x"_qs, true},
         u"Sig"_qs,
         {std::nullopt, std::nullopt, u"x"_qs, false},
         snippetEvent("created", 0, 0, 0)},
        {"a folder of spaces is no folder; a blank title keeps the item's",
         {u"  \n"_qs, u"   "_qs, u";k"_qs, u"y"_qs, false},
         std::nullopt,
         {std::nullopt, u";k"_qs, u"y"_qs, false},
         snippetEvent("created", 0, 1, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own item (the store of the fixture keeps the earlier ones).
        const QString text = QString::fromLatin1(c.name);
        ViewModel &model = makeModelWith({textItem(text, clock.now())});
        const ClipboardItem item = clipTitled(text);
        model.setSnippetEditingClip(item);
        EXPECT_TRUE(model.saveSnippetDefinition(item, c.edits));
        const ClipboardItem stored = store->listClips().first();
        EXPECT_EQ(stored.title(), c.title.value_or(text));
        EXPECT_EQ(stored.snippet(), c.stored);
        EXPECT_EQ(model.clips().first().snippet(), c.stored);
        EXPECT_FALSE(model.snippetEditingClip());
        EXPECT_EQ(takeEvents(), std::vector<Event>{c.event});
    }
}

TEST_F(ViewModelPickerSheetsTest, SavingAnExistingSnippetKeepsEditsMadeWhileTheSheetWasOpen)
{
    ViewModel &model = makeModelWith({textItem(u"a"_qs, clock.now())});
    model.saveSnippetDefinition(clipTitled(u"a"_qs), {u"a"_qs, {}, {}, u"t"_qs, true});
    takeEvents();
    // The sheet opens with this copy; meanwhile the note is changed through the edit sheet.
    const ClipboardItem opened = clipTitled(u"a"_qs);
    model.saveClipEdits(opened, u"a"_qs, u"a note"_qs, u"changed text"_qs);
    takeEvents();

    ASSERT_TRUE(model.saveSnippetDefinition(opened, {u"b"_qs, {}, {}, u"t2"_qs, true}));
    const ClipboardItem stored = store->listClips().first();
    EXPECT_EQ(stored.title(), u"b"_qs);
    EXPECT_EQ(stored.note(), u"a note"_qs);
    EXPECT_EQ(stored.editedText(), u"changed text"_qs);
    EXPECT_EQ(takeEvents(), std::vector<Event>{snippetEvent("updated", 0, 0, 0)});
}

TEST_F(ViewModelPickerSheetsTest, AFailedSnippetSaveChangesNothingAndKeepsTheSheetOpen)
{
    ViewModel &model = makeModelWith({textItem(u"a"_qs, clock.now())});
    const ClipboardItem item = clipTitled(u"a"_qs);
    model.setSnippetEditingClip(item);
    fileSystem.failAlways(FileSystemStep::writeFileAtomically);
    EXPECT_FALSE(model.saveSnippetDefinition(item, {u"new title"_qs, {}, {}, u"t"_qs, true}));
    ASSERT_TRUE(model.persistenceError());
    EXPECT_EQ(model.snippetEditingClip(), item);
    const std::vector<Event> events = takeEvents();
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const Event &e) { return e.name == u"snippet_action"_qs; }));
    fileSystem.clearFaults();
    // Neither the title nor the snippet was stored: the two go in one write.
    ViewModel &reloaded = makeViewModel();
    EXPECT_EQ(titles(reloaded.clips()), QStringList{u"a"_qs});
    EXPECT_FALSE(reloaded.clips().first().snippet());
}

TEST_F(ViewModelPickerSheetsTest, SnippetSaveWithoutAStoreSaysSo)
{
    ViewModel &model = makeViewModelWithoutHistory();
    const ClipboardItem item = textItem(u"a"_qs, clock.now());
    model.setSnippetEditingClip(item);
    takeEvents();
    EXPECT_FALSE(model.saveSnippetDefinition(item, {u"a"_qs, {}, {}, u"t"_qs, true}));
    EXPECT_EQ(model.persistenceError(), u"Clipboard history storage is unavailable."_qs);
    EXPECT_EQ(model.snippetEditingClip(), item);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelPickerSheetsTest, QueueEditsChangeTheQueueOnceEachAndReportIt)
{
    ViewModel &model = makeModelWith(
        {textItem(u"c"_qs, clock.now()), textItem(u"b"_qs, clock.now().adding(1)),
         textItem(u"a"_qs, clock.now().adding(2)), textItem(u"gone"_qs, clock.now().adding(3))});
    for (const char *title : {"a", "gone", "b", "c"})
        model.enqueueClip(clipTitled(QString::fromLatin1(title)));
    model.deleteClip(clipTitled(u"gone"_qs)); // deleting also takes it out of the queue
    PasteQueueState withMissing = model.pasteQueue();
    withMissing.entries.insert(1, PasteQueueEntry{QUuid::createUuid(), QUuid::createUuid(), 1});
    model.setPasteQueue(withMissing);
    takeEvents();
    const auto queuedTitles = [&] {
        QStringList result;
        for (const ViewModel::QueuedClip &queued : model.queuedClips())
            result << queued.item.title();
        return result;
    };
    const auto entryOf = [&](const char *title) {
        return model.queuedClips().at(queuedTitles().indexOf(QString::fromLatin1(title))).entry.id;
    };
    int changes = 0;
    QObject::connect(&model, &ViewModel::pasteQueueChanged, [&] { ++changes; });

    model.moveQueueEntry(entryOf("c"), -1); // moves by entry, past the one without an item
    EXPECT_EQ(queuedTitles(), (QStringList{u"a"_qs, u"c"_qs, u"b"_qs}));
    model.moveQueueEntry(entryOf("c"), -10); // clamped to the head
    EXPECT_EQ(queuedTitles(), (QStringList{u"c"_qs, u"a"_qs, u"b"_qs}));
    model.resetPasteQueueOrder();
    EXPECT_EQ(queuedTitles(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_EQ(model.pasteQueue().entries.size(), 4); // the entry without an item stays
    model.removeQueueEntry(entryOf("b"));
    EXPECT_EQ(queuedTitles(), (QStringList{u"a"_qs, u"c"_qs}));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{queueEvent("item_moved", 4), queueEvent("item_moved", 4),
                                  queueEvent("order_reset", 4), queueEvent("item_removed", 3)}));

    model.cancelPasteQueue();
    EXPECT_TRUE(model.pasteQueue().entries.isEmpty());
    EXPECT_EQ(takeEvents(), std::vector<Event>{queueEvent("cancelled", 0)});
    model.enqueueClip(clipTitled(u"b"_qs));
    EXPECT_EQ(model.pasteQueue().entries.first().originalPosition, 0);
}

} // namespace
} // namespace pellora::viewmodeltest
