#pragma once

#include <QList>
#include <QUuid>

namespace pellora {

// One history entry lined up in the paste queue.
struct PasteQueueEntry {
    QUuid id;                 // identity of the queue entry
    QUuid clipID;             // the queued history entry
    int originalPosition = 0; // the queue's nextOriginalPosition when the entry was added

    friend bool operator==(const PasteQueueEntry &, const PasteQueueEntry &) = default;
};

// The paste queue: entries in paste order (the first is pasted next) and a counter that numbers
// entries in adding order, so a reordered queue can be put back. No two entries share a clipID;
// positions grow in adding order and are never reused until the queue is cancelled.
struct PasteQueueState {
    QList<PasteQueueEntry> entries;
    int nextOriginalPosition = 0;

    // Adds the history entry at the end unless it is already queued.
    void enqueue(const QUuid &clipID);
    // Moves the entry by offset places, clamped to the ends; unknown ids change nothing.
    void moveEntry(const QUuid &entryID, int offset);
    // Drops the entry with this id; its position stays used.
    void removeEntry(const QUuid &entryID);
    // Restores adding order.
    void resetOrder();
    // Empties the queue and starts numbering again from 0.
    void cancel();

    friend bool operator==(const PasteQueueState &, const PasteQueueState &) = default;
};

} // namespace pellora
