#pragma once

#include "picker/PickerCallbacks.h"
#include "model/PrivacyModels.h"
#include "platform/clock/Scheduler.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace pellora {

class AccessibilityAnnouncer;
class KeyEventPaster;
class ClipListView;
class ClipboardPreviewView;
class Clock;
class EmptyState;
class FilterBar;
class PasteQueueView;
class PermissionPlaceholder;
class PickerFooter;
class PickerHeader;
class SourceApplicationIcons;
class ViewModel;

// The picker: the main column (header, then the permission placeholder or the search row, the
// list or an empty state and the paste queue, the paster's error, the footer) and, while a
// preview is asked for, the preview pane beside it. It owns no data: it shows the view model's
// state and hands every choice to the view model or to the shell's callbacks. In accessibility
// mode it also moves the selection with the arrow keys, takes Escape step by step and speaks
// selection, result counts, status changes and errors. It presents the "Delete pinned item?"
// alert and the edit, transform and snippet sheets while the view model holds their item.
class ClipboardPopoverView : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        PasteCallback onPaste;
        // Optional: without it the transform sheet pastes into whatever window is in front.
        PasteTextCallback onPasteText;
        ActionCallback onAction;
        // Closes the picker without returning focus; openSettings then opens the settings.
        PlainCallback onOpenSettings;
        PlainCallback openSettings;
        // Checks again whether keys can be posted.
        PlainCallback onRequestAccessibility;
        PlainCallback onContinueCopyOnly;
        // Closes the picker and returns focus to the previous application.
        PlainCallback onDismiss;
        PlainCallback onQuit;
    };
    struct Services {
        const Clock &clock;
        Scheduler &scheduler;
        AccessibilityAnnouncer &announcer;
        // The source applications' icons for the rows; null: rows show the dashed symbol.
        SourceApplicationIcons *icons = nullptr;
    };

    ClipboardPopoverView(ViewModel &viewModel, KeyEventPaster &scriptRunner, Services services,
                         Callbacks callbacks, QWidget *parent = nullptr);
    ~ClipboardPopoverView() override;

    PickerHeader *header() const { return m_header; }
    PermissionPlaceholder *placeholder() const { return m_placeholder; }
    FilterBar *filterBar() const { return m_filterBar; }
    QLineEdit *searchField() const;
    ClipListView *list() const { return m_list; }
    EmptyState *emptyState() const { return m_emptyState; }
    PasteQueueView *pasteQueue() const { return m_pasteQueue; }
    QLabel *errorLine() const { return m_errorLine; }
    PickerFooter *footer() const { return m_footer; }
    // Null while no preview is shown.
    ClipboardPreviewView *preview() const;
    // The open alert and sheet, if any.
    QMessageBox *pinnedDeletionAlert() const { return m_alert; }
    QDialog *openSheet() const { return m_sheet; }

    // Reads the view model's state again (it follows every change by itself).
    void refresh();

    // The arrow keys and Escape in accessibility mode; false (nothing done) otherwise, so the
    // shell's keys apply.
    bool handleMoveCommand(Qt::Key key);
    bool handleExitCommand();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHeader();
    void refreshFrame();
    void refreshPreview();
    void refreshErrorLine();
    bool placeholderShown() const;
    void updateSearchFocus();
    void selectionDidChange();
    void visibleCountDidChange();
    void statusTextDidChange();
    void persistenceErrorDidChange();
    void announce(const QString &text, int priority);
    void cancelResultAnnouncement();
    void syncPinnedDeletionAlert();
    void syncSheets();
    template <typename Make>
    void presentSheet(const QUuid &itemID, Make make,
                      void (ViewModel::*clear)(std::optional<ClipboardItem>));

    ViewModel &m_viewModel;
    KeyEventPaster &m_scriptRunner;
    Services m_services;
    Callbacks m_callbacks;

    QWidget *m_mainColumn;
    PickerHeader *m_header;
    QWidget *m_placeholderDivider;
    PermissionPlaceholder *m_placeholder;
    QWidget *m_filterRow;
    FilterBar *m_filterBar;
    QWidget *m_filterDivider;
    ClipListView *m_list;
    EmptyState *m_emptyState;
    QWidget *m_queueDivider;
    PasteQueueView *m_pasteQueue;
    QLabel *m_errorLine;
    QWidget *m_errorDivider;
    PickerFooter *m_footer;
    QWidget *m_previewDivider;
    ClipboardPreviewView *m_preview;
    // The frame widening for the preview and narrowing back.
    QVariantAnimation *m_frameAnimation;
    bool m_framedForPreview = false;

    QPointer<QMessageBox> m_alert;
    QPointer<QDialog> m_sheet;
    QUuid m_sheetItemID;

    // What the change handlers compare against; set when the view appears.
    bool m_appeared = false;
    QUuid m_lastSessionID;
    PelloraPermissionSnapshot m_lastPermissions;
    bool m_lastPlaceholderShown = false;
    bool m_lastSearchEnabled = true;
    int m_lastSelectedIndex = 0;
    qsizetype m_lastVisibleCount = 0;
    QString m_lastStatusText;
    std::optional<QString> m_lastPersistenceError;
    std::optional<Scheduler::TaskId> m_resultAnnouncement;
    std::optional<Scheduler::TaskId> m_searchFocus;
};

} // namespace pellora
