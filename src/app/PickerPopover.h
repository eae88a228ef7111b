#pragma once

#include "picker/ClipboardPopoverView.h"
#include "picker/PickerCallbacks.h"

#include <QWidget>

class QLineEdit;

namespace pellora {

class AppleScriptRunner;
class ClipListView;
class ViewModel;

// The picker's window: frameless, above other windows, holding the picker
// (ClipboardPopoverView). It takes the keyboard when shown, so typing goes into the search
// field, and it leaves as a popover does: when another window takes the focus, or on Escape
// (onDismiss either way). Outside accessibility mode it also answers the picker's keys (the
// arrows move the selection, Return pastes, Shift+Return pastes plain text); in accessibility
// mode the picker handles them itself.
class PickerPopover final : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        PasteCallback onPaste;
        ActionCallback onAction;
        PlainCallback onDismiss;
        PlainCallback onOpenSettings;
        PlainCallback onQuit;
        // Optional: pastes the transform sheet's result as onPaste pastes an item.
        PasteTextCallback onPasteText = {};
        // Optional. Without them: asking for access closes the picker and asks again, opening
        // the settings pane closes it and reports the request, copy-only mode is switched on
        // in the view model, and opening settings does nothing beyond onOpenSettings.
        PlainCallback onRequestAccessibility = {};
        PlainCallback onOpenAccessibilitySettings = {};
        PlainCallback onContinueCopyOnly = {};
        PlainCallback openSettings = {};
    };

    PickerPopover(ViewModel &viewModel, AppleScriptRunner &scriptRunner,
                  ClipboardPopoverView::Services services, Callbacks callbacks,
                  QWidget *parent = nullptr);
    ~PickerPopover() override;

    // Shows the window at origin and gives it the keyboard.
    void present(QPoint origin);
    // Hides it without calling onDismiss.
    void dismiss();

    ClipboardPopoverView *view() const { return m_view; }
    QLineEdit *searchField() const;
    ClipListView *list() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    ViewModel &m_viewModel;
    Callbacks m_callbacks;
    ClipboardPopoverView *m_view;
    bool m_dismissing = false;
};

} // namespace pellora
