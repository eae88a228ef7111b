// Paste Next over the queue: stale heads, missing files, the newline option, copied-only and
// failed writes that keep the head, and the removal of the entry that was pasted.
#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelPasteQueueTest : public ViewModelTest {
protected:
    // A history of a text item, an image and a file item whose file is gone (newest last).
    ViewModel &makeModelWithItems()
    {
        storeItems({fileItem(u"gone"_qs, {fileSystem.path(u"gone.txt"_qs)}, clock.now()),
                    imageItem(u"shot"_qs, clock.now()), textItem(u"hello"_qs, clock.now())});
        ViewModel &model = makeViewModel();
        takeEvents();
        return model;
    }

    ClipboardItem item(const QString &title) const { return clipTitled(title); }

    QString missingFileText() const
    {
        return u"Missing file: "_qs + fileSystem.path(u"gone.txt"_qs);
    }

    // Queues items directly (enqueueClip refuses the file item).
    void queue(const QList<QUuid> &clipIDs)
    {
        PasteQueueState state;
        for (const QUuid &id : clipIDs)
            state.enqueue(id);
        viewModel->setPasteQueue(state);
    }

    QList<QUuid> queuedIDs() const
    {
        QList<QUuid> ids;
        for (const PasteQueueEntry &entry : viewModel->pasteQueue().entries)
            ids.append(entry.clipID);
        return ids;
    }

    Event pasteNextEvent(const QString &result) const
    {
        return {u"paste_queue_action"_qs,
                {{u"action"_qs, u"paste_next"_qs}, {u"result"_qs, result}}};
    }

    void pasteNext()
    {
        bool finished = false;
        viewModel->pasteNextQueuedClip(paster, [&] { finished = true; });
        EXPECT_TRUE(finished);
    }

    std::optional<QString> pasteboardText() const
    {
        const std::optional<QList<PasteboardItem>> items = pasteboard.items();
        if (!items || items->isEmpty())
            return std::nullopt;
        return items->first().string(PasteboardType::string);
    }
};

TEST_F(ViewModelPasteQueueTest, EmptyQueueReportsEmptyAndChangesNothing)
{
    makeModelWithItems();
    const std::int64_t countBefore = pasteboard.changeCount();
    pasteNext();
    EXPECT_EQ(takeEvents(), std::vector<Event>{pasteNextEvent(u"empty"_qs)});
    EXPECT_EQ(pasteboard.changeCount(), countBefore);
    EXPECT_EQ(pastesPosted, 0);
}

TEST_F(ViewModelPasteQueueTest, StaleHeadsAreDroppedAndTheFirstLiveEntryIsPasted)
{
    ViewModel &model = makeModelWithItems();
    const QUuid hello = item(u"hello"_qs).id();
    queue({QUuid::createUuid(), QUuid::createUuid(), hello, item(u"shot"_qs).id()});

    pasteNext();
    EXPECT_EQ(pastesPosted, 1);
    EXPECT_EQ(pasteboardText(), u"hello"_qs);
    EXPECT_EQ(queuedIDs(), QList<QUuid>{item(u"shot"_qs).id()});
    EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount());
    EXPECT_TRUE(item(u"hello"_qs).lastUsedAt());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event{u"paste_queue_action"_qs,
                                                      {{u"action"_qs, u"paste_next"_qs},
                                                       {u"result"_qs, u"success"_qs},
                                                       {u"content_type"_qs, u"Text"_qs},
                                                       {u"remaining_count"_qs, u"1"_qs}}}}));

    // A queue of deleted items only ends empty.
    queue({QUuid::createUuid(), QUuid::createUuid()});
    pasteNext();
    EXPECT_TRUE(model.pasteQueue().entries.isEmpty());
    EXPECT_EQ(takeEvents(), std::vector<Event>{pasteNextEvent(u"empty"_qs)});
}

TEST_F(ViewModelPasteQueueTest, MissingFileAtTheHeadIsUnavailableEveryTime)
{
    ViewModel &model = makeModelWithItems();
    queue({item(u"gone"_qs).id(), item(u"hello"_qs).id()});
    for (int attempt = 0; attempt < 2; ++attempt) {
        pasteNext();
        EXPECT_EQ(model.persistenceError(), missingFileText());
        EXPECT_EQ(takeEvents(), std::vector<Event>{pasteNextEvent(u"unavailable"_qs)});
    }
    EXPECT_EQ(queuedIDs().size(), 2);
    EXPECT_EQ(pastesPosted, 0);
}

TEST_F(ViewModelPasteQueueTest, NewlineOptionPastesPlainTextPlusLineFeedButImagesAsStored)
{
    ViewModel &model = makeModelWithItems();
    model.setQueueAppendsNewline(true);
    queue({item(u"hello"_qs).id(), item(u"shot"_qs).id()});
    takeEvents();

    pasteNext();
    const std::optional<QList<PasteboardItem>> items = pasteboard.items();
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->first().types(), QStringList{PasteboardType::string});
    EXPECT_EQ(pasteboardText(), u"hello\n"_qs);

    pasteNext();
    const std::optional<QList<PasteboardItem>> image = pasteboard.items();
    ASSERT_TRUE(image && image->size() == 1);
    EXPECT_TRUE(image->first().types().contains(PasteboardType::png));
    EXPECT_FALSE(pasteboardText());
    EXPECT_TRUE(model.pasteQueue().entries.isEmpty());
    EXPECT_EQ(takeEvents().back().parameters.value(u"remaining_count"_qs), u"0"_qs);
}

TEST_F(ViewModelPasteQueueTest, CopiedOnlyAndFailedWritesKeepTheHead)
{
    ViewModel &model = makeModelWithItems();
    queue({item(u"hello"_qs).id()});

    pasteKeystrokePosted = false;
    pasteNext();
    EXPECT_EQ(pasteboardText(), u"hello"_qs);
    EXPECT_EQ(takeEvents(), std::vector<Event>{pasteNextEvent(u"copied_only"_qs)});
    EXPECT_EQ(queuedIDs(), QList<QUuid>{item(u"hello"_qs).id()});

    for (const bool newline : {false, true}) {
        model.setQueueAppendsNewline(newline);
        takeEvents();
        pasteboard.refuseNextWrite();
        pasteNext();
        EXPECT_EQ(model.persistenceError(),
                  u"Linux rejected the restored clipboard transaction."_qs);
        EXPECT_EQ(takeEvents(), std::vector<Event>{pasteNextEvent(u"failed"_qs)});
        EXPECT_EQ(queuedIDs().size(), 1);
    }

    pasteKeystrokePosted = true;
    pasteNext();
    EXPECT_TRUE(model.pasteQueue().entries.isEmpty());
}

TEST_F(ViewModelPasteQueueTest, PostedPasteRemovesThePastedEntryEvenAfterTheQueueWasReordered)
{
    ViewModel &model = makeModelWithItems();
    const QUuid hello = item(u"hello"_qs).id();
    const QUuid shot = item(u"shot"_qs).id();
    queue({hello, shot});
    holdsPastes = true;
    model.pasteNextQueuedClip(paster);
    ASSERT_EQ(heldPastes.size(), 1u);

    // While the keystroke is typed the user moves the other entry to the front.
    PasteQueueState reordered = model.pasteQueue();
    reordered.moveEntry(reordered.entries.at(1).id, -1);
    model.setPasteQueue(reordered);
    ASSERT_EQ(queuedIDs(), (QList<QUuid>{shot, hello}));

    heldPastes.front()(true);
    EXPECT_EQ(queuedIDs(), QList<QUuid>{shot});
}

TEST_F(ViewModelPasteQueueTest, EnqueueAddsOnceReportsEachTimeAndRefusesMissingFiles)
{
    ViewModel &model = makeModelWithItems();
    model.enqueueClip(item(u"hello"_qs));
    model.enqueueClip(item(u"hello"_qs));
    EXPECT_EQ(model.pasteQueue().entries.size(), 1);
    const Event added{u"paste_queue_action"_qs,
                      {{u"action"_qs, u"item_added"_qs}, {u"queue_count"_qs, u"1"_qs}}};
    EXPECT_EQ(takeEvents(), (std::vector<Event>{added, added}));

    model.enqueueClip(item(u"gone"_qs));
    EXPECT_EQ(model.persistenceError(), missingFileText());
    EXPECT_EQ(model.pasteQueue().entries.size(), 1);
    EXPECT_TRUE(takeEvents().empty());

    // Entries whose item is gone are passed over but stay queued.
    queue({QUuid::createUuid(), item(u"shot"_qs).id(), item(u"hello"_qs).id()});
    EXPECT_EQ(titles([&] {
                  QList<ClipboardItem> items;
                  for (const ViewModel::QueuedClip &queued : model.queuedClips())
                      items.append(queued.item);
                  return items;
              }()),
              (QStringList{u"shot"_qs, u"hello"_qs}));
    EXPECT_EQ(model.pasteQueue().entries.size(), 3);

    model.logPasteQueueAction(u"item_moved"_qs);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event{u"paste_queue_action"_qs,
                                                      {{u"action"_qs, u"item_moved"_qs},
                                                       {u"queue_count"_qs, u"2_5"_qs}}}}));
}

} // namespace
} // namespace pellora::viewmodeltest
