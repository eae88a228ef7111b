#pragma once

#include "model/ClipboardItem.h"
#include "model/SearchRanking.h"

#include <QList>
#include <optional>

namespace pellora {

// The list the picker shows: entries of a history snapshot, by position. The picker asks for
// the list on every keystroke, and copying thousands of entries out of the history costs more
// than ranking them, so the entries are copied into a list only when the whole list is asked
// for; counting and reading single rows never copy, and a ranking is put in order only as far
// as rows are read.
class VisibleClipList {
public:
    VisibleClipList() = default;
    // Exactly these entries.
    explicit VisibleClipList(QList<ClipboardItem> clips);
    // The entries of history at these positions, in this order, the pinned ones first. The
    // history is shared, not copied, and later changes of the caller's list do not reach it.
    VisibleClipList(QList<ClipboardItem> history, RankedPositions positions);

    qsizetype size() const { return m_isWholeSource ? m_source.size() : m_positions.size(); }
    bool isEmpty() const { return size() == 0; }
    const ClipboardItem &at(qsizetype index) const
    {
        return m_isWholeSource ? m_source.at(index) : m_source.at(m_positions.at(index));
    }
    // When every pinned entry comes before every other one: how many are pinned. None when
    // pinned entries follow others.
    std::optional<qsizetype> leadingPinnedCount() const { return m_leadingPinnedCount; }
    // The entries as a list, made on the first call.
    const QList<ClipboardItem> &items() const;
    // Keeps the same entries, copied out of the history they were shown from, so that the
    // history can be changed in place without a copy of it being made for this list.
    void keepOwnEntries();

private:
    QList<ClipboardItem> m_source;
    RankedPositions m_positions;
    bool m_isWholeSource = true;
    std::optional<qsizetype> m_leadingPinnedCount = 0;
    mutable std::optional<QList<ClipboardItem>> m_items;
};

} // namespace pellora
