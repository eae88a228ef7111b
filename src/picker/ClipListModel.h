#pragma once

#include "model/ClipboardItem.h"
#include "picker/ClipRowPresentation.h"

#include <QAbstractListModel>
#include <QList>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pellora {

class Clock;
class ViewModel;

// The picker list as rows: a "Pinned" header and the pinned visible items, then a "Recent"
// header and the others, each run in visible order and each header only when its run has
// items. It follows the view model's published state; a row's texts are worked out the first
// time the row is drawn or read (only rows on screen cost anything), and again after a change
// they depend on. Main thread only.
class ClipListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // "header" or "clip".
        RowKindRole = Qt::UserRole + 1,
        // The zero-based position in visibleClips (clips only).
        PositionRole,
        // "pellora.clip." and the UUID (clips only).
        AccessibilityIdentifierRole,
        // "Selected" for the selected row, else "".
        AccessibilityValueRole,
        IsSelectedRole,
        // The header's symbol name.
        SymbolRole,
    };

    struct Row {
        enum class Kind { header, clip };
        Kind kind = Kind::clip;
        // header: the section title and symbol.
        QString title;
        QString symbol;
        // clip: position in visibleClips.
        int position = -1;
    };

    ClipListModel(ViewModel &viewModel, const Clock &clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Row row(int row) const;
    // The item of a clip row; none for a header or an index outside.
    std::optional<ClipboardItem> itemAt(int row) const;
    // The texts of a clip row (worked out on first use).
    const ClipRowPresentation &presentation(int row) const;
    // The row showing the visible item at this position; none when outside.
    std::optional<int> rowOfPosition(int position) const;
    bool isSelected(int row) const;
    // How many rows have their texts worked out now (the rows drawn or read since the last
    // change): what a long list costs.
    int presentedRowCount() const;
    // Accessibility mode: the rows' stronger selection style and their spoken texts.
    bool accessibilityMode() const;
    ViewModel &viewModel() const { return m_viewModel; }

private:
    void rebuild();
    // The row showing the visible item at this position, for a valid position.
    int rowOfValidPosition(int position) const;
    // Every row's texts are worked out again when next needed.
    void invalidatePresentations();
    void selectionDidChange();

    ViewModel &m_viewModel;
    const Clock &m_clock;
    // The visible list nearly always has its pinned items first: its rows then follow from the
    // two counts, and a list of a hundred thousand matches costs nothing per row. Only a list
    // that mixes them has its rows listed.
    int m_pinnedCount = 0;
    int m_unpinnedCount = 0;
    bool m_rowsListed = false;
    std::vector<Row> m_rows;
    std::vector<int> m_rowOfPosition;
    // By row: only the rows drawn or read.
    mutable std::unordered_map<int, ClipRowPresentation> m_presentations;
    int m_selectedRow = -1;
};

} // namespace pellora
