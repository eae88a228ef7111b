#include "viewmodel/VisibleClipList.h"

#include <algorithm>

namespace pellora {

VisibleClipList::VisibleClipList(QList<ClipboardItem> clips)
    : m_source(std::move(clips))
{
    const auto firstUnpinned = std::find_if(m_source.cbegin(), m_source.cend(),
                                            [](const ClipboardItem &item) { return !item.isPinned(); });
    if (std::any_of(firstUnpinned, m_source.cend(),
                    [](const ClipboardItem &item) { return item.isPinned(); }))
        m_leadingPinnedCount = std::nullopt;
    else
        m_leadingPinnedCount = firstUnpinned - m_source.cbegin();
}

VisibleClipList::VisibleClipList(QList<ClipboardItem> history, RankedPositions positions)
    : m_source(std::move(history))
    , m_positions(std::move(positions))
    , m_isWholeSource(false)
    , m_leadingPinnedCount(m_positions.pinnedCount())
{
}

const QList<ClipboardItem> &VisibleClipList::items() const
{
    if (m_isWholeSource)
        return m_source;
    if (!m_items) {
        QList<ClipboardItem> items;
        items.reserve(m_positions.size());
        for (qsizetype index = 0; index < m_positions.size(); ++index)
            items.append(m_source.at(m_positions.at(index)));
        m_items = std::move(items);
    }
    return *m_items;
}

void VisibleClipList::keepOwnEntries()
{
    if (m_isWholeSource)
        return;
    m_source = items();
    m_positions = RankedPositions();
    m_isWholeSource = true;
    m_items.reset();
}

} // namespace pellora
