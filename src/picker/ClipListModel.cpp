#include "picker/ClipListModel.h"

#include "picker/PickerTexts.h"
#include "platform/clock/Clock.h"
#include "viewmodel/ViewModel.h"

#include <algorithm>

namespace pellora {

namespace {

ClipListModel::Row pinnedHeader()
{
    return {ClipListModel::Row::Kind::header, pickerTexts::pinnedSection.toString(),
            QStringLiteral("pin.fill"), -1};
}

ClipListModel::Row recentHeader()
{
    return {ClipListModel::Row::Kind::header, pickerTexts::recentSection.toString(),
            QStringLiteral("clock"), -1};
}

} // namespace

ClipListModel::ClipListModel(ViewModel &viewModel, const Clock &clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_viewModel(viewModel)
    , m_clock(clock)
{
    rebuild();
    connect(&viewModel, &ViewModel::visibleClipsChanged, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(&viewModel, &ViewModel::selectedClipIndexChanged, this,
            &ClipListModel::selectionDidChange);
    // Shortcut numbers follow the history and the search; labels the mode; dates the session.
    for (auto signal :
         {&ViewModel::clipsChanged, &ViewModel::searchQueryChanged,
          &ViewModel::searchFiltersChanged, &ViewModel::accessibilityModeEnabledChanged,
          &ViewModel::pickerSessionIDChanged})
        connect(&viewModel, signal, this, &ClipListModel::invalidatePresentations);
}

void ClipListModel::rebuild()
{
    m_rows.clear();
    m_rowOfPosition.clear();
    m_presentations.clear();
    const qsizetype count = m_viewModel.visibleClipCount();
    const std::optional<qsizetype> leadingPinned = m_viewModel.visibleClipsLeadingPinnedCount();
    m_rowsListed = !leadingPinned;
    m_pinnedCount = int(leadingPinned.value_or(0));
    m_unpinnedCount = int(count) - m_pinnedCount;
    if (m_rowsListed) {
        m_rowOfPosition.assign(std::size_t(count), -1);
        for (bool pinned : {true, false}) {
            bool headerAdded = false;
            for (int position = 0; position < int(count); ++position) {
                if (m_viewModel.visibleClipAt(position).isPinned() != pinned)
                    continue;
                if (!headerAdded) {
                    m_rows.push_back(pinned ? pinnedHeader() : recentHeader());
                    headerAdded = true;
                }
                m_rowOfPosition[std::size_t(position)] = int(m_rows.size());
                m_rows.push_back(Row{Row::Kind::clip, {}, {}, position});
            }
        }
    }
    const std::optional<int> selected = rowOfPosition(m_viewModel.selectedClipIndex());
    m_selectedRow = selected.value_or(-1);
}

ClipListModel::Row ClipListModel::row(int row) const
{
    if (m_rowsListed)
        return m_rows.at(std::size_t(row));
    // [Pinned header, pinned items] when any, then [Recent header, other items] when any.
    const int pinnedRows = m_pinnedCount > 0 ? m_pinnedCount + 1 : 0;
    if (row < pinnedRows)
        return row == 0 ? pinnedHeader() : Row{Row::Kind::clip, {}, {}, row - 1};
    return row == pinnedRows ? recentHeader()
                             : Row{Row::Kind::clip, {}, {}, m_pinnedCount + row - pinnedRows - 1};
}

int ClipListModel::rowOfValidPosition(int position) const
{
    if (m_rowsListed)
        return m_rowOfPosition[std::size_t(position)];
    if (position < m_pinnedCount)
        return position + 1;
    return (m_pinnedCount > 0 ? m_pinnedCount + 1 : 0) + 1 + position - m_pinnedCount;
}

void ClipListModel::invalidatePresentations()
{
    m_presentations.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void ClipListModel::selectionDidChange()
{
    const int previous = m_selectedRow;
    m_selectedRow = rowOfPosition(m_viewModel.selectedClipIndex()).value_or(-1);
    for (int changed : {previous, m_selectedRow}) {
        if (changed >= 0 && changed < rowCount())
            Q_EMIT dataChanged(index(changed), index(changed));
    }
}

int ClipListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_rowsListed)
        return int(m_rows.size());
    return (m_pinnedCount > 0 ? m_pinnedCount + 1 : 0) +
           (m_unpinnedCount > 0 ? m_unpinnedCount + 1 : 0);
}

std::optional<ClipboardItem> ClipListModel::itemAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const Row entry = this->row(row);
    if (entry.kind != Row::Kind::clip)
        return std::nullopt;
    return m_viewModel.visibleClipAt(entry.position);
}

const ClipRowPresentation &ClipListModel::presentation(int row) const
{
    const auto cached = m_presentations.find(row);
    if (cached != m_presentations.end())
        return cached->second;
    const Row entry = this->row(row);
    const ClipboardItem &item = m_viewModel.visibleClipAt(entry.position);
    ClipRowContext context;
    context.position = entry.position;
    context.shortcutNumber = m_viewModel.shortcutNumber(item.id());
    context.accessibilityMode = m_viewModel.accessibilityModeEnabled();
    context.searching = !m_viewModel.searchQuery().isEmpty();
    context.now = m_clock.now();
    return m_presentations.emplace(row, presentClipRow(item, context)).first->second;
}

std::optional<int> ClipListModel::rowOfPosition(int position) const
{
    if (position < 0 || position >= m_pinnedCount + m_unpinnedCount)
        return std::nullopt;
    return rowOfValidPosition(position);
}

bool ClipListModel::isSelected(int row) const
{
    return row >= 0 && row == m_selectedRow;
}

int ClipListModel::presentedRowCount() const
{
    return int(m_presentations.size());
}

bool ClipListModel::accessibilityMode() const
{
    return m_viewModel.accessibilityModeEnabled();
}

Qt::ItemFlags ClipListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (row(index.row()).kind == Row::Kind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ClipListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row entry = row(index.row());
    if (entry.kind == Row::Kind::header) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return entry.title;
        case RowKindRole:
            return QStringLiteral("header");
        case SymbolRole:
            return entry.symbol;
        default:
            return {};
        }
    }
    const bool selected = isSelected(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return presentation(index.row()).title;
    case Qt::AccessibleTextRole:
        return presentation(index.row()).accessibilityLabel;
    case Qt::AccessibleDescriptionRole:
        return rowAccessibilityHint(accessibilityMode());
    case Qt::ToolTipRole:
        return presentation(index.row()).title;
    case RowKindRole:
        return QStringLiteral("clip");
    case PositionRole:
        return entry.position;
    case AccessibilityIdentifierRole:
        return clipAccessibilityIdentifier(m_viewModel.visibleClipAt(entry.position).id());
    case AccessibilityValueRole:
        return rowAccessibilityValue(selected);
    case IsSelectedRole:
        return selected;
    default:
        return {};
    }
}

} // namespace pellora
