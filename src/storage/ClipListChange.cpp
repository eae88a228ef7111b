#include "storage/ClipListChange.h"

#include <QHash>
#include <functional>

namespace pellora {

void ClipListChange::applyTo(QList<ClipboardItem> &clips) const
{
    // Per id looked for: the position of its replacement in changed, or -1 to take it out.
    QHash<QUuid, qsizetype> wanted;
    wanted.reserve(removed.size() + changed.size());
    for (const QUuid &id : removed)
        wanted.insert(id, -1);
    for (qsizetype index = 0; index < changed.size(); ++index)
        wanted.insert(changed[index].id(), index);

    QList<qsizetype> takenOut;
    const auto visit = [&](qsizetype position) {
        const auto found = wanted.constFind(clips.at(position).id());
        if (found == wanted.cend())
            return;
        if (*found < 0)
            takenOut.append(position);
        else
            clips[position] = changed[*found];
        wanted.erase(found);
    };
    for (qsizetype first = 0, last = clips.size() - 1; !wanted.isEmpty() && first <= last;) {
        visit(first++);
        if (!wanted.isEmpty() && first <= last)
            visit(last--);
    }
    // From the back: taking out one clip moves none of those before it in this order.
    std::sort(takenOut.begin(), takenOut.end(), std::greater<>());
    for (const qsizetype position : std::as_const(takenOut))
        removeAtNearerEnd(clips, position);
    for (auto clip = front.crbegin(); clip != front.crend(); ++clip)
        clips.prepend(*clip);
}

} // namespace pellora
