#include "picker/ClipListView.h"

#include "picker/ClipListModel.h"
#include "picker/ClipRowDelegate.h"
#include "picker/ItemActionsOverlay.h"
#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "picker/ThumbnailCache.h"
#include "viewmodel/ViewModel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace pellora {

namespace {

constexpr int overlayMargin = 8;
constexpr int scrollAnimationMilliseconds = 160;

} // namespace

ClipListView::ClipListView(ViewModel &viewModel, const Clock &clock, SourceApplicationIcons *icons,
                           QWidget *parent)
    : QListView(parent)
    , m_viewModel(viewModel)
    , m_thumbnails(std::make_unique<ThumbnailCache>(
          QSize(ClipRowDelegate::thumbnailSide, ClipRowDelegate::thumbnailSide) * 2))
    , m_model(new ClipListModel(viewModel, clock, this))
    , m_delegate(new ClipRowDelegate(m_thumbnails.get(), icons, this))
    , m_overlay(new ItemActionsOverlay(this))
{
    setObjectName(QStringLiteral("pellora.clipList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 3, 0, 5);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_overlay->hide();

    connect(m_thumbnails.get(), &ThumbnailCache::thumbnailReady, viewport(),
            qOverload<>(&QWidget::update));
    connect(&viewModel, &ViewModel::visibleClipsChanged, this, [this] {
        followSelection(Scroll::fromTop);
        updateOverlay();
    });
    connect(&viewModel, &ViewModel::selectedClipIndexChanged, this, [this] {
        followSelection(Scroll::leastAnimated);
        updateOverlay();
    });
    for (auto signal : {&ViewModel::isActionMenuPresentedChanged,
                        &ViewModel::selectedActionIndexChanged, &ViewModel::clipsChanged})
        connect(&viewModel, signal, this, &ClipListView::updateOverlay);
    connect(&viewModel, &ViewModel::accessibilityModeEnabledChanged, this,
            &ClipListView::applyMode);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ClipListView::focusedRowDidChange);
    applyMode();
    followSelection(Scroll::fromTop);
    updateOverlay();
}

void ClipListView::focusedRowDidChange(const QModelIndex &current, const QModelIndex &previous)
{
    if (!m_viewModel.accessibilityModeEnabled() || !current.isValid())
        return;
    int row = current.row();
    if (m_model->row(row).kind == ClipListModel::Row::Kind::header) {
        const int step = previous.isValid() && previous.row() > row ? -1 : 1;
        row += step;
        if (row < 0 || row >= m_model->rowCount())
            row = previous.isValid() ? previous.row() : 1;
        if (row < 0 || row >= m_model->rowCount())
            return;
        selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
        return;
    }
    const int position = m_model->row(row).position;
    if (position != m_viewModel.selectedClipIndex())
        m_viewModel.setSelectedClipIndex(position);
}

ClipListView::~ClipListView() = default;

void ClipListView::setOnAction(ActionCallback onAction)
{
    m_onAction = onAction;
    m_overlay->setOnAction(std::move(onAction));
}

QModelIndex ClipListView::indexOfIdentifier(const QString &identifier) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (index.data(ClipListModel::AccessibilityIdentifierRole).toString() == identifier)
            return index;
    }
    return {};
}

void ClipListView::applyMode()
{
    // Rows take keyboard focus only in accessibility mode; otherwise the shell's keys drive
    // the list and focus stays in the search field.
    setFocusPolicy(m_viewModel.accessibilityModeEnabled() ? Qt::StrongFocus : Qt::NoFocus);
    m_overlay->setOpaque(m_viewModel.accessibilityModeEnabled());
}

void ClipListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        pasteRow(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ClipListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            pasteRow(currentIndex().row());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void ClipListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    followSelection(Scroll::least);
}

void ClipListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // Rows are laid out for the real viewport only now.
    doItemsLayout();
    followSelection(Scroll::fromTop);
}

void ClipListView::pasteRow(int row)
{
    const std::optional<ClipboardItem> item = m_model->itemAt(row);
    if (item && m_onPaste)
        m_onPaste(*item);
}

void ClipListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const std::optional<ClipboardItem> item = m_model->itemAt(index.row());
    if (!item)
        return;
    QMenu menu(this);
    // A menu is a window of its own: it takes the list's scheme, not the application's.
    takeSchemeOf(this, &menu);
    const QColor color = AppPalette::primaryText(colorSchemeOf(this));
    for (ClipboardItemAction action : ViewModel::availableActions(*item)) {
        QAction *entry = menu.addAction(PickerSymbols::icon(systemImageName(action), color),
                                        menuTitle(action, *item));
        entry->setObjectName(QStringLiteral("pellora.rowAction.") + rawValue(action));
        connect(entry, &QAction::triggered, this, [this, action, item = *item] {
            if (m_onAction)
                m_onAction(action, item);
        });
    }
    menu.exec(event->globalPos());
}

void ClipListView::followSelection(Scroll scroll)
{
    const std::optional<int> row = m_model->rowOfPosition(m_viewModel.selectedClipIndex());
    if (scroll == Scroll::fromTop)
        verticalScrollBar()->setValue(0);
    if (!row) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(*row);
    // The view's own selection mirrors the view model's, so assistive technologies read the
    // selected row's state.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);

    const int before = verticalScrollBar()->value();
    if (*row > 0 && m_model->row(*row - 1).kind == ClipListModel::Row::Kind::header)
        scrollTo(m_model->index(*row - 1), QAbstractItemView::EnsureVisible);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    const int after = verticalScrollBar()->value();
    // A step of a row or a few glides; a jump across the list (Home, End, a number key in a
    // long search) and everything in accessibility mode moves at once.
    const bool animates = scroll == Scroll::leastAnimated && before != after &&
                          std::abs(after - before) <= viewport()->height() &&
                          !m_viewModel.accessibilityModeEnabled();
    if (animates) {
        verticalScrollBar()->setValue(before);
        auto *animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
        animation->setDuration(scrollAnimationMilliseconds);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setStartValue(before);
        animation->setEndValue(after);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void ClipListView::updateOverlay()
{
    const std::optional<ClipboardItem> selected = m_viewModel.selectedClip();
    if (!m_viewModel.isActionMenuPresented() || !selected) {
        m_overlay->hide();
        return;
    }
    m_overlay->setActions(*selected, m_viewModel.availableActions(),
                          m_viewModel.selectedActionIndex());
    placeOverlay();
    m_overlay->show();
    m_overlay->raise();
}

void ClipListView::placeOverlay()
{
    m_overlay->setMaximumPanelHeight(height() - 2 * overlayMargin);
    m_overlay->move(width() - m_overlay->width() - overlayMargin, overlayMargin);
}

void ClipListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeOverlay();
}

} // namespace pellora
