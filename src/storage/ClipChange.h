#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace pellora {

// What one change of the history did to its list of clips, in one form of the clips: the stored
// one (ManifestChange, kept in the journal) or the listed one (ClipListChange, what the view
// model publishes). A holder of the list brings it up to date in time that follows the change
// rather than the size of the history. Clip has a clipID(clip) found beside it.
template <typename Clip> struct ClipChange {
    // Clips put first, in this order: new ones, and stored ones moved to the front.
    QList<Clip> front;
    // Clips replaced where they are.
    QList<Clip> changed;
    // Clips taken out of the list: removed, dropped by the limits, and the earlier place of a
    // clip now put in front.
    QList<QUuid> removed;
    // Where clips taken out or replaced stood in the list the change was made to, when known:
    // looked at first, so that a clip in the middle of a long list is found without a walk. A
    // place that does not hold such a clip is passed over. Not part of what the change is (nor
    // of the journal).
    QList<qsizetype> places;

    bool isEmpty() const { return front.isEmpty() && changed.isEmpty() && removed.isEmpty(); }

    // Takes out, replaces and puts in front as above, to the list the change was made to. The
    // clips named are looked for from both ends of the list, where changes happen (a new clip
    // comes in front, the oldest drop off the end); ids the list does not hold are passed over.
    void applyTo(QList<Clip> &clips) const { apply(clips, false); }

    // The same, also taking a clip of front out of any place it holds: applied again to a list
    // that holds the change already, it changes nothing more. A new clip in front is looked
    // for through the whole list.
    void applyRepeatablyTo(QList<Clip> &clips) const { apply(clips, true); }

    friend bool operator==(const ClipChange &a, const ClipChange &b)
    {
        return a.front == b.front && a.changed == b.changed && a.removed == b.removed;
    }

private:
    void apply(QList<Clip> &clips, bool takesOutFront) const;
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

// Removes the elements at the positions (ascending, each once) in one pass over the shorter
// side: the elements from the first position to the end close up toward the front, or those up
// to the last position toward the back, whichever are fewer. (Taking a QList's first elements
// moves none of the rest.)
template <typename T> void removeAtNearerEnd(QList<T> &list, const QList<qsizetype> &positions)
{
    if (positions.isEmpty())
        return;
    if (positions.size() == 1) {
        removeAtNearerEnd(list, positions.first());
        return;
    }
    const qsizetype first = positions.first();
    const qsizetype last = positions.last();
    T *const data = list.data();
    if (list.size() - first <= last + 1) {
        qsizetype kept = first;
        for (qsizetype index = first, next = 0; index < list.size(); ++index) {
            if (next < positions.size() && positions[next] == index)
                ++next;
            else
                data[kept++] = std::move(data[index]);
        }
        list.remove(kept, list.size() - kept);
    } else {
        qsizetype kept = last + 1;
        for (qsizetype index = last, next = positions.size() - 1; index >= 0; --index) {
            if (next >= 0 && positions[next] == index)
                --next;
            else
                data[--kept] = std::move(data[index]);
        }
        list.remove(0, kept);
    }
}

// Moves the element at index to the front; the others keep their order.
template <typename T> void moveToFront(QList<T> &list, qsizetype index)
{
    std::rotate(list.begin(), list.begin() + index, list.begin() + index + 1);
}

template <typename Clip> void ClipChange<Clip>::apply(QList<Clip> &clips, bool takesOutFront) const
{
    // Per id looked for: the position of its replacement in changed, or -1 to take it out
    // (which wins over a replacement).
    QHash<QUuid, qsizetype> wanted;
    wanted.reserve(changed.size() + removed.size() + (takesOutFront ? front.size() : 0));
    for (qsizetype index = 0; index < changed.size(); ++index)
        wanted.insert(clipID(changed[index]), index);
    for (const QUuid &id : removed)
        wanted.insert(id, -1);
    if (takesOutFront) {
        for (const Clip &clip : front)
            wanted.insert(clipID(clip), -1);
    }

    // Applied repeatably, every clip is looked at: a list read from damaged files may hold an
    // id twice, and each of them is taken out or replaced.
    const bool walksAll = takesOutFront;
    QList<qsizetype> takenOut;
    const auto visit = [&](qsizetype position) {
        const auto found = wanted.constFind(clipID(std::as_const(clips)[position]));
        if (found == wanted.cend())
            return;
        if (*found < 0)
            takenOut.append(position);
        else
            clips[position] = changed[*found];
        if (!walksAll)
            wanted.erase(found);
    };
    const auto goesOn = [&] { return walksAll || !wanted.isEmpty(); };
    if (!walksAll) {
        for (const qsizetype place : places) {
            if (place >= 0 && place < clips.size() && goesOn())
                visit(place);
        }
    }
    for (qsizetype first = 0, last = clips.size() - 1; goesOn() && first <= last;) {
        visit(first++);
        if (goesOn() && first <= last)
            visit(last--);
    }
    std::sort(takenOut.begin(), takenOut.end());
    removeAtNearerEnd(clips, takenOut);
    for (auto clip = front.crbegin(); clip != front.crend(); ++clip)
        clips.prepend(*clip);
}

} // namespace pellora
