#include "model/PasteQueueState.h"

#include <gtest/gtest.h>
#include <limits>

namespace pellora {
namespace {

class PasteQueueStateTest : public ::testing::Test {
protected:
    // The queued clip ids in paste order.
    QList<QUuid> clips() const
    {
        QList<QUuid> ids;
        for (const PasteQueueEntry &entry : queue.entries)
            ids.append(entry.clipID);
        return ids;
    }
    QList<int> positions() const
    {
        QList<int> list;
        for (const PasteQueueEntry &entry : queue.entries)
            list.append(entry.originalPosition);
        return list;
    }
    QUuid entryOf(const QUuid &clip) const
    {
        for (const PasteQueueEntry &entry : queue.entries) {
            if (entry.clipID == clip)
                return entry.id;
        }
        return QUuid();
    }

    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QUuid d = QUuid::createUuid();
    PasteQueueState queue;
};

TEST_F(PasteQueueStateTest, EnqueueAppendsInAddingOrderAndIgnoresAClipAlreadyQueued)
{
    EXPECT_EQ(queue, PasteQueueState());
    queue.enqueue(a);
    queue.enqueue(b);
    queue.enqueue(c);
    EXPECT_EQ(clips(), (QList<QUuid>{a, b, c}));
    EXPECT_EQ(positions(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(queue.nextOriginalPosition, 3);

    const PasteQueueState before = queue;
    queue.enqueue(b);
    EXPECT_EQ(queue, before);
}

TEST_F(PasteQueueStateTest, MoveEntryIsClampedToTheEnds)
{
    for (const QUuid &clip : {a, b, c})
        queue.enqueue(clip);
    const PasteQueueState original = queue;

    queue.moveEntry(entryOf(c), -1);
    EXPECT_EQ(clips(), (QList<QUuid>{a, c, b}));

    queue = original;
    queue.moveEntry(entryOf(a), -5);
    EXPECT_EQ(queue, original);

    queue.moveEntry(entryOf(a), 10);
    EXPECT_EQ(clips(), (QList<QUuid>{b, c, a}));
    EXPECT_EQ(positions(), (QList<int>{1, 2, 0})); // a moved entry keeps its identity
    EXPECT_EQ(queue.entries.last(), original.entries.first());

    queue = original;
    queue.moveEntry(entryOf(b), std::numeric_limits<int>::max());
    EXPECT_EQ(clips(), (QList<QUuid>{a, c, b}));
    queue.moveEntry(entryOf(b), std::numeric_limits<int>::min());
    EXPECT_EQ(clips(), (QList<QUuid>{b, a, c}));

    const PasteQueueState beforeUnknown = queue;
    queue.moveEntry(QUuid::createUuid(), 1);
    queue.moveEntry(a, 1); // a clip id is not an entry id
    EXPECT_EQ(queue, beforeUnknown);
}

TEST_F(PasteQueueStateTest, ResetOrderRestoresAddingOrder)
{
    for (const QUuid &clip : {a, b, c})
        queue.enqueue(clip);
    queue.moveEntry(entryOf(c), -1);
    EXPECT_EQ(positions(), (QList<int>{0, 2, 1}));
    queue.resetOrder();
    EXPECT_EQ(clips(), (QList<QUuid>{a, b, c}));
}

TEST_F(PasteQueueStateTest, RemovalLeavesAGapAndCancelStartsNumberingAgain)
{
    for (const QUuid &clip : {a, b, c})
        queue.enqueue(clip);
    queue.removeEntry(entryOf(b));
    queue.enqueue(d);
    EXPECT_EQ(clips(), (QList<QUuid>{a, c, d}));
    EXPECT_EQ(positions(), (QList<int>{0, 2, 3}));

    // A removed clip can be queued again, as a new entry.
    queue.enqueue(b);
    EXPECT_EQ(positions().last(), 4);

    queue.cancel();
    EXPECT_EQ(queue, PasteQueueState());
    queue.enqueue(c);
    EXPECT_EQ(positions(), (QList<int>{0}));
}

TEST_F(PasteQueueStateTest, EqualityLooksAtOrderAndEveryField)
{
    queue.enqueue(a);
    queue.enqueue(b);
    PasteQueueState reordered = queue;
    reordered.moveEntry(reordered.entries.first().id, 1);
    EXPECT_NE(queue, reordered);

    PasteQueueState sameClipsNewEntries;
    sameClipsNewEntries.enqueue(a);
    sameClipsNewEntries.enqueue(b);
    EXPECT_NE(queue, sameClipsNewEntries); // fresh entry ids

    const PasteQueueEntry entry{QUuid::createUuid(), a, 0};
    EXPECT_NE(entry, (PasteQueueEntry{QUuid::createUuid(), a, 0}));
    EXPECT_NE(entry, (PasteQueueEntry{entry.id, a, 1}));
    EXPECT_EQ(entry, (PasteQueueEntry{entry.id, a, 0}));

    PasteQueueState counterOnly = queue;
    counterOnly.nextOriginalPosition = 7;
    EXPECT_NE(queue, counterOnly);
}

} // namespace
} // namespace pellora
