#include "picker/ClipListModel.h"

#include "picker/PickerTexts.h"
#include "platform/clock/Clock.h"
#include "viewmodel/ViewModel.h"

#include <algorithm>

namespace pellora {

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
    const QList<ClipboardItem> &visible = m_viewModel.visibleClips();
    m_rowOfPosition.assign(std::size_t(visible.size()), -1);
    for (bool pinned : {true, false}) {
        bool headerAdded = false;
        for (int position = 0; position < visible.size(); ++position) {
            if (visible.at(position).isPinned() != pinned)
                continue;
            if (!headerAdded) {
                m_rows.push_back(pinned
                                     ? Row{Row::Kind::header, pickerTexts::pinnedSection.toString(),
                                           QStringLiteral("pin.fill"), -1}
                                     : Row{Row::Kind::header, pickerTexts::recentSection.toString(),
                                           QStringLiteral("clock"), -1});
                headerAdded = true;
            }
            m_rowOfPosition[std::size_t(position)] = int(m_rows.size());
            m_rows.push_back(Row{Row::Kind::clip, {}, {}, position});
        }
    }
    m_presentations.assign(m_rows.size(), std::nullopt);
    const std::optional<int> selected = rowOfPosition(m_viewModel.selectedClipIndex());
    m_selectedRow = selected.value_or(-1);
}

void ClipListModel::invalidatePresentations()
{
    m_presentations.assign(m_rows.size(), std::nullopt);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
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
    return parent.isValid() ? 0 : int(m_rows.size());
}

std::optional<ClipboardItem> ClipListModel::itemAt(int row) const
{
    if (row < 0 || row >= rowCount() || m_rows[std::size_t(row)].kind != Row::Kind::clip)
        return std::nullopt;
    return m_viewModel.visibleClips().at(m_rows[std::size_t(row)].position);
}

const ClipRowPresentation &ClipListModel::presentation(int row) const
{
    std::optional<ClipRowPresentation> &cached = m_presentations[std::size_t(row)];
    if (!cached) {
        const Row &entry = m_rows[std::size_t(row)];
        const ClipboardItem &item = m_viewModel.visibleClips().at(entry.position);
        ClipRowContext context;
        context.position = entry.position;
        context.shortcutNumber = m_viewModel.shortcutNumber(item.id());
        context.accessibilityMode = m_viewModel.accessibilityModeEnabled();
        context.searching = !m_viewModel.searchQuery().isEmpty();
        context.now = m_clock.now();
        cached = presentClipRow(item, context);
    }
    return *cached;
}

std::optional<int> ClipListModel::rowOfPosition(int position) const
{
    if (position < 0 || position >= int(m_rowOfPosition.size()))
        return std::nullopt;
    return m_rowOfPosition[std::size_t(position)];
}

bool ClipListModel::isSelected(int row) const
{
    return row >= 0 && row == m_selectedRow;
}

int ClipListModel::presentedRowCount() const
{
    return int(std::count_if(m_presentations.begin(), m_presentations.end(),
                             [](const auto &presentation) { return presentation.has_value(); }));
}

bool ClipListModel::accessibilityMode() const
{
    return m_viewModel.accessibilityModeEnabled();
}

Qt::ItemFlags ClipListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_rows[std::size_t(index.row())].kind == Row::Kind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ClipListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &entry = m_rows[std::size_t(index.row())];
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
        return clipAccessibilityIdentifier(m_viewModel.visibleClips().at(entry.position).id());
    case AccessibilityValueRole:
        return rowAccessibilityValue(selected);
    case IsSelectedRole:
        return selected;
    default:
        return {};
    }
}

} // namespace pellora
