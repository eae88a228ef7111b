#include "viewmodel/VisibleClipList.h"

namespace pellora {

VisibleClipList::VisibleClipList(QList<ClipboardItem> clips)
    : m_source(std::move(clips))
{
}

VisibleClipList::VisibleClipList(QList<ClipboardItem> history, QList<qsizetype> positions)
    : m_source(std::move(history))
    , m_positions(std::move(positions))
    , m_isWholeSource(false)
{
}

const QList<ClipboardItem> &VisibleClipList::items() const
{
    if (m_isWholeSource)
        return m_source;
    if (!m_items) {
        QList<ClipboardItem> items;
        items.reserve(m_positions.size());
        for (qsizetype position : m_positions)
            items.append(m_source.at(position));
        m_items = std::move(items);
    }
    return *m_items;
}

void VisibleClipList::keepOwnEntries()
{
    if (m_isWholeSource)
        return;
    m_source = items();
    m_positions.clear();
    m_isWholeSource = true;
    m_items.reset();
}

} // namespace pellora
