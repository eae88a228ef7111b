#pragma once

#include "model/ClipboardItem.h"

#include <QList>
#include <QUuid>
#include <algorithm>

namespace pellora {

// What one change of the history did to its list of clips, in the listed form, so that a caller
// holding the listed clips brings them up to date in time that follows the change rather than
// the size of the history.
struct ClipListChange {
    // Clips taken out of the list: removed or dropped by the limits, and the earlier place of
    // a clip now put in front.
    QList<QUuid> removed;
    // Clips replaced where they are.
    QList<ClipboardItem> changed;
    // Clips put first, in this order.
    QList<ClipboardItem> front;

    bool isEmpty() const { return removed.isEmpty() && changed.isEmpty() && front.isEmpty(); }
    // Takes out, replaces and puts in front as above, each clip found by its id. The clips
    // named are looked for from both ends of the list, where changes happen: a new clip comes
    // in front and the oldest drop off the end.
    void applyTo(QList<ClipboardItem> &clips) const;
};

// Removes the element at index, moving the shorter side of the list: near either end it costs
// little whatever the list's length.
template <typename T> void removeAtNearerEnd(QList<T> &list, qsizetype index)
{
    if (index < list.size() / 2) {
        std::move_backward(list.begin(), list.begin() + index, list.begin() + index + 1);
        list.removeFirst();
    } else {
        list.removeAt(index);
    }
}

// Moves the element at index to the front; the others keep their order.
template <typename T> void moveToFront(QList<T> &list, qsizetype index)
{
    std::rotate(list.begin(), list.begin() + index, list.begin() + index + 1);
}

} // namespace pellora
