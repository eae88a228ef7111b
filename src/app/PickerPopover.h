#pragma once

#include "picker/PickerCallbacks.h"

#include <QWidget>

class QLineEdit;

namespace pellora {

class ClipListView;
class Clock;
class PickerFooter;
class PickerHeader;
class ViewModel;

// The picker's window: frameless, above other windows, with the header, the search field,
// the list of clips and the footer. It takes the keyboard when shown, so typing goes into the
// search field, and it leaves as a popover does: when another window takes the focus, or on
// Escape (onDismiss either way).
class PickerPopover final : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        PasteCallback onPaste;
        ActionCallback onAction;
        PlainCallback onDismiss;
        PlainCallback onOpenSettings;
        PlainCallback onQuit;
    };

    PickerPopover(ViewModel &viewModel, const Clock &clock, Callbacks callbacks,
                  QWidget *parent = nullptr);
    ~PickerPopover() override;

    // Shows the window at origin and gives it the keyboard.
    void present(QPoint origin);
    // Hides it without calling onDismiss.
    void dismiss();

    QLineEdit *searchField() const { return m_search; }
    ClipListView *list() const { return m_list; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHeader();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    ViewModel &m_viewModel;
    const Clock &m_clock;
    Callbacks m_callbacks;
    PickerHeader *m_header;
    QLineEdit *m_search;
    ClipListView *m_list;
    PickerFooter *m_footer;
    bool m_dismissing = false;
};

} // namespace pellora
