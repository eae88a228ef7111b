#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardItemAction.h"
#include "picker/PickerCallbacks.h"

#include <QList>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pellora {

// The "Item actions" panel that floats over the list's top trailing corner while the action
// menu is open: one entry per available action of the selected item, the highlighted one
// behind a light accent fill. Moving the highlight belongs to the view model and the shell's
// keys; the panel only shows it, and hands a clicked entry to onAction.
class ItemActionsOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 210;
    static constexpr int entryHeight = 27;

    explicit ItemActionsOverlay(QWidget *parent = nullptr);

    void setOnAction(ActionCallback onAction) { m_onAction = std::move(onAction); }
    // Shows these actions for the item, the one at highlighted marked.
    void setActions(const ClipboardItem &item, const QList<ClipboardItemAction> &actions,
                    int highlighted);
    // Opaque with a border (accessibility mode), or the translucent panel without one.
    void setOpaque(bool opaque);
    // The tallest the panel may be; longer lists scroll, keeping the highlighted entry shown.
    void setMaximumPanelHeight(int height);

    const QList<ClipboardItemAction> &actions() const { return m_actions; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(ClipboardItemAction action);

    void fitHeight();
    void revealHighlighted();

    QScrollArea *m_scroll;
    QWidget *m_entries;
    QVBoxLayout *m_layout;
    int m_maximumPanelHeight = QWIDGETSIZE_MAX;
    int m_highlighted = -1;
    QList<ClipboardItemAction> m_actions;
    std::optional<ClipboardItem> m_item;
    ActionCallback m_onAction;
    bool m_opaque = false;
};

} // namespace pellora
