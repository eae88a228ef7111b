#pragma once

#include "app/PickerInteractionHotKeys.h"
#include "picker/ClipboardPopoverView.h"
#include "picker/PickerCallbacks.h"

#include <QWidget>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace pellora {

class KeyEventPaster;
class KeyLayout;
class ClipListView;
class ViewModel;

// The picker's window: frameless, above other windows, holding the picker
// (ClipboardPopoverView). It takes the keyboard when shown, so typing goes into the search
// field, and it leaves as a popover does: when another window takes the focus, or on Escape
// (onDismiss either way). Every key pressed in the window is offered to onKeyPress before any
// of its widgets sees it (the picker's keys, the chords a hold-opened picker hands back); keys
// typed in its sheets, its alert and its menus, which are windows of their own, are not. When
// a sheet or the alert closes, the picker takes the keyboard back.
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
        // Optional. Without them: checking again for key posting closes the picker and checks,
        // copy-only mode is switched on in the view model, and opening settings does nothing
        // beyond onOpenSettings.
        PlainCallback onRequestAccessibility = {};
        PlainCallback onContinueCopyOnly = {};
        PlainCallback openSettings = {};
        // Offered every key pressed in the window; true when taken (see
        // ClipboardMenuController::handlePickerKeyPress). Optional.
        std::function<bool(const PickerKeyPress &, bool act)> onKeyPress = {};
        // Asks the window manager to give the window the keyboard; called when a sheet or the
        // alert has closed and the picker stays. Optional.
        std::function<void(const QWidget &window)> takeKeyboard = {};
    };

    PickerPopover(ViewModel &viewModel, KeyEventPaster &scriptRunner,
                  ClipboardPopoverView::Services services, Callbacks callbacks,
                  QWidget *parent = nullptr);
    ~PickerPopover() override;

    // Shows the window at origin and gives it the keyboard.
    void present(QPoint origin);
    // Hides it without calling onDismiss.
    void dismiss();
    // What the first showing would otherwise do, done ahead while the window is hidden: the
    // window made on the X server, its style applied and its layout done; then a frame
    // painted into an image as the screen's would be (its fonts and glyphs, its symbols, the
    // rows and their icons are then ready, and kept).
    void prepareWindow();
    void paintAwayFromScreen();

    // Where the picker's keys are read from the key pressed, whatever the layout types with it
    // (none: from what the key types). Must outlive the window.
    void setKeyLayout(KeyLayout *keyLayout) { m_keyLayout = keyLayout; }

    ClipboardPopoverView *view() const { return m_view; }
    QLineEdit *searchField() const;
    ClipListView *list() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The picker, or a sheet, alert or menu of it.
    bool isOwnWindow(const QWidget *window) const;
    // A window was hidden: when it is a sheet or the alert of the picker, and the picker
    // stays, the picker takes the keyboard back.
    void takeTheKeyboardBackFrom(const QWidget *closed);
    bool offerKey(QKeyEvent &event);
    // The key pressed, in the stored encoding.
    std::optional<quint32> pressedKeyCode(const QKeyEvent &event) const;

    ViewModel &m_viewModel;
    Callbacks m_callbacks;
    KeyLayout *m_keyLayout = nullptr;
    ClipboardPopoverView *m_view;
    bool m_dismissing = false;
    // Whether the X server has given the window the keyboard since it was last shown.
    bool m_hasHadTheKeyboard = false;
};

} // namespace pellora
