#pragma once

#include "picker/PickerCallbacks.h"

#include <QListView>
#include <memory>

namespace pellora {

class Clock;
class ClipListModel;
class ClipRowDelegate;
class ItemActionsOverlay;
class SourceApplicationIcons;
class ThumbnailCache;
class ViewModel;

// The picker's scrolling list of clips in its "Pinned" and "Recent" sections, one model and
// one delegate (rows cost nothing until they scroll into view), with the item-actions panel
// over its top trailing corner while the action menu is open.
//
// Clicking a row, or Return on the focused row, pastes that row's item at once (it is not
// selected first); the context menu offers the row's actions. Both leave through the
// callbacks. The selected row follows ViewModel::selectedClipIndex and is scrolled into view.
class ClipListView : public QListView {
    Q_OBJECT

public:
    // icons may be null (rows then show the dashed application symbol).
    ClipListView(ViewModel &viewModel, const Clock &clock, SourceApplicationIcons *icons,
                 QWidget *parent = nullptr);
    ~ClipListView() override;

    void setOnPaste(PasteCallback onPaste) { m_onPaste = std::move(onPaste); }
    void setOnAction(ActionCallback onAction);

    ClipListModel *clipModel() const { return m_model; }
    ItemActionsOverlay *actionsOverlay() const { return m_overlay; }
    ThumbnailCache *thumbnails() const { return m_thumbnails.get(); }
    // The row of the item with this accessibility identifier ("pellora.clip.<UUID>"); an
    // invalid index when no row shows it.
    QModelIndex indexOfIdentifier(const QString &identifier) const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void pasteRow(int row);
    // Shows the selected row (and the section title right above it). A new list starts at its
    // top; a moved selection scrolls only as far as needed, animated when asked.
    enum class Scroll { fromTop, least, leastAnimated };
    void followSelection(Scroll scroll);
    void updateOverlay();
    void placeOverlay();
    void applyMode();
    // In accessibility mode the focused row is the selection: keyboard focus moving onto a
    // row selects its item (section titles are stepped over).
    void focusedRowDidChange(const QModelIndex &current, const QModelIndex &previous);

    ViewModel &m_viewModel;
    std::unique_ptr<ThumbnailCache> m_thumbnails;
    ClipListModel *m_model;
    ClipRowDelegate *m_delegate;
    ItemActionsOverlay *m_overlay;
    PasteCallback m_onPaste;
    ActionCallback m_onAction;
};

} // namespace pellora
