#include "picker/ClipboardPopoverView.h"

#include "picker/ClipListView.h"
#include "picker/ClipRowPresentation.h"
#include "picker/ClipboardEditView.h"
#include "picker/ClipboardPreviewView.h"
#include "picker/ClipboardTransformationView.h"
#include "picker/EmptyState.h"
#include "picker/FilterBar.h"
#include "picker/PasteQueueView.h"
#include "picker/PermissionPlaceholder.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/PickerPresentation.h"
#include "picker/PickerRootPresentation.h"
#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"
#include "picker/SnippetEditorView.h"
#include "picker/WindowForward.h"
#include "platform/clock/Clock.h"
#include "services/KeyEventPaster.h"
#include "services/ScreenReaderAnnouncements.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace pellora {

namespace {

constexpr int ordinaryPriority = 50;
constexpr int errorPriority = 90;
constexpr double resultAnnouncementDelay = 0.3;
constexpr int previewAnimationMilliseconds = 160;

// Qt makes a message box as narrow as its longest word and leaves a little room for the window
// title, so a window manager that sets an icon and three buttons beside the title cuts it
// ("Delete pi…ed item?"). The alert takes a desktop alert's width, and more for a long title.
void leaveRoomForTheTitle(QMessageBox &alert)
{
    constexpr int alertWidth = 380;
    constexpr int frameControls = 200; // an icon and three buttons beside the title, and margins
    QFont titleFont = alert.font();
    titleFont.setBold(true);
    const int width = std::max(
        alertWidth, QFontMetrics(titleFont).horizontalAdvance(alert.windowTitle()) + frameControls);
    if (auto *grid = qobject_cast<QGridLayout *>(alert.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

ClipboardPopoverView::ClipboardPopoverView(ViewModel &viewModel, KeyEventPaster &scriptRunner,
                                           Services services, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_scriptRunner(scriptRunner)
    , m_services(services)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("pellora.picker"));
    setAutoFillBackground(true);
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Without a preview to show, the main column stands in the middle of the frame.
    root->addStretch(1);
    m_mainColumn = new QWidget(this);
    m_mainColumn->setObjectName(QStringLiteral("pellora.picker.mainColumn"));
    auto *column = new QVBoxLayout(m_mainColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new PickerHeader(
        [this] { m_viewModel.resumeCapture(); },
        [this] { m_viewModel.toggleIgnoreNextCopy(m_services.clock.now()); },
        m_mainColumn);
    column->addWidget(m_header);
    m_placeholderDivider = makeDivider(m_mainColumn);
    column->addWidget(m_placeholderDivider);
    m_placeholder = new PermissionPlaceholder(m_callbacks.onRequestAccessibility,
                                              m_callbacks.onContinueCopyOnly, m_mainColumn);
    column->addWidget(m_placeholder, 1);

    m_filterRow = new QWidget(m_mainColumn);
    auto *filterLayout = new QHBoxLayout(m_filterRow);
    filterLayout->setContentsMargins(10, 0, 10, 6);
    filterLayout->setSpacing(6);
    m_filterBar = new FilterBar(viewModel, m_callbacks.onPaste, m_filterRow);
    filterLayout->addWidget(m_filterBar);
    column->addWidget(m_filterRow);
    m_filterDivider = makeDivider(m_mainColumn);
    column->addWidget(m_filterDivider);
    m_list = new ClipListView(viewModel, m_services.clock, m_services.icons, m_mainColumn);
    m_list->setOnPaste(m_callbacks.onPaste);
    m_list->setOnAction(m_callbacks.onAction);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
    m_emptyState = new EmptyState(m_mainColumn);
    column->addWidget(m_emptyState, 1);
    m_queueDivider = makeDivider(m_mainColumn);
    column->addWidget(m_queueDivider);
    m_pasteQueue = new PasteQueueView(viewModel, m_mainColumn);
    m_pasteQueue->setMaximumHeight(pasteQueueMaximumHeight);
    column->addWidget(m_pasteQueue);
    column->addWidget(makeDivider(m_mainColumn));

    m_errorLine = new QLabel(m_mainColumn);
    m_errorLine->setObjectName(QStringLiteral("pellora.picker.error"));
    m_errorLine->setTextFormat(Qt::PlainText);
    m_errorLine->setWordWrap(true);
    m_errorLine->setContentsMargins(10, 6, 10, 6);
    m_errorLine->setFont(pickerFonts::caption(font()));
    column->addWidget(m_errorLine);
    m_errorDivider = makeDivider(m_mainColumn);
    column->addWidget(m_errorDivider);
    m_footer = new PickerFooter(m_callbacks.onOpenSettings, m_callbacks.openSettings,
                                m_callbacks.onQuit, m_mainColumn);
    column->addWidget(m_footer);
    root->addWidget(m_mainColumn);

    m_previewDivider = makeDivider(this, Qt::Vertical);
    root->addWidget(m_previewDivider);
    m_preview = new ClipboardPreviewView(viewModel, this);
    root->addWidget(m_preview);
    root->addStretch(1);

    m_frameAnimation = new QVariantAnimation(this);
    m_frameAnimation->setDuration(previewAnimationMilliseconds);
    m_frameAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &width) {
                setFixedSize(width.toInt(), pickerHeight(m_viewModel.accessibilityModeEnabled()));
            });
    // A leaving preview stays in the narrowing frame until it is gone.
    connect(m_frameAnimation, &QVariantAnimation::finished, this,
            &ClipboardPopoverView::refreshPreview);

    // What the parts show follows the view model. The permissions are read again every
    // second and published even when unchanged: only a change redraws the picker.
    m_lastPermissions = m_viewModel.permissionSnapshot();
    connect(&m_viewModel, &ViewModel::permissionSnapshotChanged, this, [this] {
        if (m_lastPermissions == m_viewModel.permissionSnapshot())
            return;
        m_lastPermissions = m_viewModel.permissionSnapshot();
        refresh();
    });
    for (auto changed :
         {&ViewModel::clipsChanged, &ViewModel::visibleClipsChanged,
          &ViewModel::allowsPickerCopyOnlyModeChanged,
          &ViewModel::accessibilityModeEnabledChanged, &ViewModel::ignoreNextCopyDeadlineChanged,
          &ViewModel::isMonitoringEnabledChanged, &ViewModel::pauseUntilChanged,
          &ViewModel::isPausedIndefinitelyChanged, &ViewModel::pasteQueueChanged,
          &ViewModel::isPreviewPresentedChanged, &ViewModel::selectedClipIndexChanged,
          &ViewModel::appearanceModeChanged, &ViewModel::pickerSearchEnabledChanged,
          &ViewModel::pickerSessionIDChanged})
        connect(&m_viewModel, changed, this, &ClipboardPopoverView::refresh);
    connect(&m_scriptRunner, &KeyEventPaster::errorChanged, this,
            &ClipboardPopoverView::refreshErrorLine);
    for (auto changed : {&ViewModel::storageErrorChanged, &ViewModel::captureRefusalChanged})
        connect(&m_viewModel, changed, this, &ClipboardPopoverView::refreshErrorLine);

    // The change handlers, in the order they run.
    for (auto changed :
         {&ViewModel::pickerSessionIDChanged, &ViewModel::pickerSearchEnabledChanged,
          &ViewModel::permissionSnapshotChanged, &ViewModel::allowsPickerCopyOnlyModeChanged})
        connect(&m_viewModel, changed, this, &ClipboardPopoverView::updateSearchFocus);
    connect(&m_viewModel, &ViewModel::selectedClipIndexChanged, this,
            &ClipboardPopoverView::selectionDidChange);
    connect(&m_viewModel, &ViewModel::visibleClipsChanged, this,
            &ClipboardPopoverView::visibleCountDidChange);
    for (auto changed : {&ViewModel::isMonitoringEnabledChanged, &ViewModel::pauseUntilChanged,
                         &ViewModel::isPausedIndefinitelyChanged})
        connect(&m_viewModel, changed, this, &ClipboardPopoverView::statusTextDidChange);
    connect(&m_viewModel, &ViewModel::persistenceErrorChanged, this,
            &ClipboardPopoverView::persistenceErrorDidChange);

    connect(&m_viewModel, &ViewModel::pendingPinnedDeletionChanged, this,
            &ClipboardPopoverView::syncPinnedDeletionAlert);
    for (auto changed : {&ViewModel::editingClipChanged, &ViewModel::transformingClipChanged,
                         &ViewModel::snippetEditingClipChanged})
        connect(&m_viewModel, changed, this, &ClipboardPopoverView::syncSheets);

    refresh();
    refreshErrorLine();
}

ClipboardPopoverView::~ClipboardPopoverView()
{
    cancelResultAnnouncement();
    if (m_searchFocus)
        m_services.scheduler.cancel(*m_searchFocus);
}

QLineEdit *ClipboardPopoverView::searchField() const
{
    return m_filterBar->searchField();
}

ClipboardPreviewView *ClipboardPopoverView::preview() const
{
    return m_preview->isHidden() ? nullptr : m_preview;
}

bool ClipboardPopoverView::placeholderShown() const
{
    return showsPermissionPlaceholder(m_viewModel.automaticPasteAvailability(),
                                      m_viewModel.allowsPickerCopyOnlyMode());
}

void ClipboardPopoverView::refresh()
{
    const bool accessibilityMode = m_viewModel.accessibilityModeEnabled();
    const bool placeholder = placeholderShown();
    refreshHeader();
    m_placeholderDivider->setVisible(placeholder);
    m_placeholder->setVisible(placeholder);
    m_placeholder->setAvailability(m_viewModel.automaticPasteAvailability());
    m_filterRow->setVisible(!placeholder);
    m_filterDivider->setVisible(!placeholder);

    const bool emptyHistory = m_viewModel.clips().isEmpty();
    const bool noMatches = !emptyHistory && m_viewModel.visibleClipCount() == 0;
    m_list->setVisible(!placeholder && !emptyHistory && !noMatches);
    m_emptyState->setVisible(!placeholder && (emptyHistory || noMatches));
    m_emptyState->setTexts(emptyHistory ? emptyHistoryState(m_viewModel.isMonitoringEnabled())
                                        : noMatchingClipsState());
    // The live entries are only looked up when there are entries at all.
    const bool queueShown = !placeholder && !m_viewModel.pasteQueue().entries.isEmpty() &&
                            !m_viewModel.queuedClips().isEmpty();
    m_queueDivider->setVisible(queueShown);
    m_pasteQueue->setVisible(queueShown);
    m_footer->setAccessibilityMode(accessibilityMode);

    m_mainColumn->setFixedSize(pickerMainColumnWidth(accessibilityMode),
                               pickerHeight(accessibilityMode));
    refreshFrame();
    const ColorScheme scheme =
        resolvedColorScheme(m_viewModel.appearanceMode(), desktopColorScheme());
    if (colorSchemeOf(this) != scheme || !testAttribute(Qt::WA_SetPalette))
        applyColorScheme(this, scheme);
    refreshPreview();
}

void ClipboardPopoverView::refreshFrame()
{
    const bool accessibilityMode = m_viewModel.accessibilityModeEnabled();
    const bool presented = m_viewModel.isPreviewPresented();
    const QSize target = pickerRootSize(accessibilityMode, presented);
    const bool changed = presented != m_framedForPreview;
    m_framedForPreview = presented;
    // The preview comes and goes with an ease-in-out widening of the frame; in accessibility
    // mode, and before the picker is on screen, the frame takes its size at once.
    if (changed && isVisible() && !accessibilityMode) {
        m_frameAnimation->stop();
        m_frameAnimation->setStartValue(width());
        m_frameAnimation->setEndValue(target.width());
        m_frameAnimation->start();
        return;
    }
    if (changed || m_frameAnimation->state() != QAbstractAnimation::Running || accessibilityMode) {
        m_frameAnimation->stop();
        setFixedSize(target);
    }
}

void ClipboardPopoverView::refreshHeader()
{
    const AutomaticPasteAvailability availability = m_viewModel.automaticPasteAvailability();
    const ClipboardPrivacyStatus status = m_viewModel.privacyStatus();
    m_header->setState({
        .clipCount = int(m_viewModel.clipCount()),
        .statusTitle = headerStatusTitle(availability, m_viewModel.privacyStatusText()),
        .isPaused = isCapturePaused(status),
        .hasPermissionIssue = availability != AutomaticPasteAvailability::ready,
        .isIgnoringNextCopy = m_viewModel.ignoreNextCopyDeadline().has_value(),
    });
}

void ClipboardPopoverView::refreshPreview()
{
    const bool accessibilityMode = m_viewModel.accessibilityModeEnabled();
    const std::optional<ClipboardItem> selected =
        m_viewModel.isPreviewPresented() ? m_viewModel.selectedClip() : std::nullopt;
    const bool leaving = !m_viewModel.isPreviewPresented() && m_preview->isVisible() &&
                         m_frameAnimation->state() == QAbstractAnimation::Running;
    if (leaving)
        return;
    m_previewDivider->setVisible(selected.has_value());
    m_preview->setVisible(selected.has_value());
    if (!selected) {
        m_preview->setFixedSize(0, 0);
        return;
    }
    m_preview->setFixedSize(pickerPreviewWidth(accessibilityMode), pickerHeight(accessibilityMode));
    // A new item, or the same item changed (a note, a finished analysis): built afresh.
    const std::optional<ClipboardItem> &shown = m_preview->item();
    if (!shown || !(*shown == *selected))
        m_preview->setItem(*selected);
}

void ClipboardPopoverView::refreshErrorLine()
{
    // A failed paste is about the action just taken; a history that cannot be saved is
    // shown the rest of the time, as every copy is lost until it can be again.
    std::optional<QString> message = m_viewModel.storageError();
    if (!message)
        message = m_viewModel.captureRefusal();
    if (const std::optional<KeyEventPasteError> &error = m_scriptRunner.error())
        message = error->message();
    m_errorLine->setVisible(message.has_value());
    m_errorDivider->setVisible(message.has_value());
    if (!message)
        return;
    setTextColor(m_errorLine, AppPalette::secondaryText().in(colorSchemeOf(this)));
    // Shown whole, however many lines it takes: a cut reason is no reason.
    m_errorLine->setText(*message);
}

void ClipboardPopoverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_lastSessionID = m_viewModel.pickerSessionID();
    m_lastPlaceholderShown = placeholderShown();
    m_lastSearchEnabled = m_viewModel.pickerSearchEnabled();
    m_lastSelectedIndex = m_viewModel.selectedClipIndex();
    m_lastVisibleCount = m_viewModel.visibleClipCount();
    m_lastStatusText = m_viewModel.privacyStatusText();
    m_lastPersistenceError = m_viewModel.persistenceError();
    // Focus the first time the picker appears, and for every session after that.
    m_lastSessionID = QUuid();
    updateSearchFocus();
    syncPinnedDeletionAlert();
    syncSheets();
}

void ClipboardPopoverView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    cancelResultAnnouncement();
    // The picker leaving closes what it presented, as any other way of closing it would.
    if (m_sheet)
        m_sheet->reject();
    if (m_alert)
        m_alert->reject();
}

void ClipboardPopoverView::updateSearchFocus()
{
    if (!m_appeared)
        return;
    const bool placeholder = placeholderShown();
    const bool changed = m_lastSessionID != m_viewModel.pickerSessionID() ||
                         m_lastPlaceholderShown != placeholder ||
                         m_lastSearchEnabled != m_viewModel.pickerSearchEnabled();
    m_lastSessionID = m_viewModel.pickerSessionID();
    m_lastPlaceholderShown = placeholder;
    m_lastSearchEnabled = m_viewModel.pickerSearchEnabled();
    if (!changed)
        return;
    const bool wanted =
        m_viewModel.pickerSearchEnabled() &&
        (m_viewModel.automaticPasteAvailability() == AutomaticPasteAvailability::ready ||
         m_viewModel.allowsPickerCopyOnlyMode());
    if (m_searchFocus) {
        m_services.scheduler.cancel(*m_searchFocus);
        m_searchFocus.reset();
    }
    if (!wanted) {
        searchField()->clearFocus();
        return;
    }
    // On a later turn, once the field is shown again.
    m_searchFocus = m_services.scheduler.schedule(0, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_searchFocus.reset();
        self->searchField()->setFocus(Qt::OtherFocusReason);
    });
}

void ClipboardPopoverView::selectionDidChange()
{
    const int index = m_viewModel.selectedClipIndex();
    if (!m_appeared || index == m_lastSelectedIndex)
        return;
    m_lastSelectedIndex = index;
    if (!m_viewModel.accessibilityModeEnabled())
        return;
    const std::optional<ClipboardItem> selected = m_viewModel.selectedClip();
    if (!selected)
        return;
    for (int position = 0; position < int(m_viewModel.visibleClipCount()); ++position) {
        if (m_viewModel.visibleClipAt(position).id() != selected->id())
            continue;
        ClipRowContext context;
        context.position = position;
        context.shortcutNumber = m_viewModel.shortcutNumber(selected->id());
        context.accessibilityMode = true;
        context.searching = !m_viewModel.searchQuery().isEmpty();
        context.now = m_services.clock.now();
        announce(rowAccessibilityLabel(*selected, context), ordinaryPriority);
        return;
    }
}

void ClipboardPopoverView::visibleCountDidChange()
{
    const qsizetype count = m_viewModel.visibleClipCount();
    if (!m_appeared || count == m_lastVisibleCount)
        return;
    m_lastVisibleCount = count;
    if (!m_viewModel.accessibilityModeEnabled())
        return;
    // Only the last count of a burst is spoken.
    cancelResultAnnouncement();
    m_resultAnnouncement =
        m_services.scheduler.schedule(resultAnnouncementDelay, [self = QPointer(this), count] {
            if (!self)
                return;
            self->m_resultAnnouncement.reset();
            self->announce(resultCountText(count), ordinaryPriority);
        });
}

void ClipboardPopoverView::statusTextDidChange()
{
    const QString text = m_viewModel.privacyStatusText();
    if (!m_appeared || text == m_lastStatusText)
        return;
    m_lastStatusText = text;
    announce(text, ordinaryPriority);
}

void ClipboardPopoverView::persistenceErrorDidChange()
{
    const std::optional<QString> &error = m_viewModel.persistenceError();
    if (!m_appeared || error == m_lastPersistenceError)
        return;
    m_lastPersistenceError = error;
    if (error)
        announce(spokenErrorText(*error), errorPriority);
}

void ClipboardPopoverView::announce(const QString &text, int priority)
{
    if (m_viewModel.accessibilityModeEnabled())
        announceForScreenReader(text, priority, m_services.announcer);
}

void ClipboardPopoverView::cancelResultAnnouncement()
{
    if (m_resultAnnouncement)
        m_services.scheduler.cancel(*m_resultAnnouncement);
    m_resultAnnouncement.reset();
}

bool ClipboardPopoverView::handleMoveCommand(Qt::Key key)
{
    if (!m_viewModel.accessibilityModeEnabled())
        return false;
    switch (key) {
    case Qt::Key_Up:
        m_viewModel.selectPreviousClip();
        break;
    case Qt::Key_Down:
        m_viewModel.selectNextClip();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
    // Keyboard focus follows to the selected row (the list's current row follows the
    // selection).
    if (m_viewModel.selectedClip() && m_list->isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ClipboardPopoverView::handleExitCommand()
{
    if (!m_viewModel.accessibilityModeEnabled())
        return false;
    switch (exitStep(m_viewModel.isPreviewPresented(), m_viewModel.isActionMenuPresented(),
                     m_viewModel.searchQuery())) {
    case ExitStep::closePreview:
        m_viewModel.setIsPreviewPresented(false);
        break;
    case ExitStep::closeActionMenu:
        m_viewModel.setIsActionMenuPresented(false);
        break;
    case ExitStep::clearSearch:
        m_viewModel.setSearchQuery(QString());
        break;
    case ExitStep::dismiss:
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
        break;
    }
    return true;
}

void ClipboardPopoverView::keyPressEvent(QKeyEvent *event)
{
    const auto key = Qt::Key(event->key());
    const bool handled = key == Qt::Key_Escape                      ? handleExitCommand()
                         : event->modifiers() & ~Qt::KeypadModifier ? false
                                                                    : handleMoveCommand(key);
    if (handled) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ClipboardPopoverView::eventFilter(QObject *watched, QEvent *event)
{
    // The list moves its own current row with the arrows; in accessibility mode the picker
    // moves the selection instead, so focus and selection stay one.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & ~Qt::KeypadModifier) && handleMoveCommand(Qt::Key(key->key())))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClipboardPopoverView::syncPinnedDeletionAlert()
{
    if (!m_appeared)
        return;
    const std::optional<ClipboardItem> &pending = m_viewModel.pendingPinnedDeletion();
    if (!pending) {
        if (m_alert)
            m_alert->done(QMessageBox::Cancel);
        return;
    }
    if (m_alert)
        return;
    auto *alert =
        new QMessageBox(QMessageBox::Warning, pickerTexts::deletePinnedTitle.toString(),
                        pickerTexts::deletePinnedTitle.toString(), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("pellora.picker.deletePinned"));
    takeSchemeOf(this, alert);
    alert->setInformativeText(pickerTexts::deletePinnedMessage.toString());
    QPushButton *cancel = alert->addButton(pickerTexts::cancel.toString(), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("pellora.picker.deletePinned.cancel"));
    QPushButton *remove =
        alert->addButton(pickerTexts::deleteButton.toString(), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("pellora.picker.deletePinned.delete"));
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this, alert, remove] {
        if (alert->clickedButton() == remove)
            m_viewModel.confirmPendingPinnedDeletion();
        // However the alert went away, nothing waits for deletion any more.
        if (m_viewModel.pendingPinnedDeletion())
            m_viewModel.setPendingPinnedDeletion(std::nullopt);
    });
    m_alert = alert;
    // Last: the box lays itself out afresh as its parts are set.
    leaveRoomForTheTitle(*alert);
    alert->open();
}

template <typename Make>
void ClipboardPopoverView::presentSheet(const QUuid &itemID, Make make,
                                        void (ViewModel::*clear)(std::optional<ClipboardItem>))
{
    if (m_sheet && m_sheetItemID == itemID) {
        bringWindowForward(*m_sheet);
        return;
    }
    if (m_sheet)
        m_sheet->done(QDialog::Rejected);
    QDialog *sheet = make();
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    m_sheetItemID = itemID;
    connect(sheet, &QDialog::finished, this, [this, sheet, clear] {
        if (m_sheet == sheet) {
            m_sheet = nullptr;
            m_sheetItemID = QUuid();
        }
        // Closing a sheet by any means clears its item, unless the view model did already.
        (m_viewModel.*clear)(std::nullopt);
    });
    sheet->open();
}

void ClipboardPopoverView::syncSheets()
{
    if (!m_appeared)
        return;
    if (const std::optional<ClipboardItem> &item = m_viewModel.editingClip()) {
        presentSheet(
            item->id(),
            [&] {
                const ClipboardItem edited = *item;
                auto *sheet = new ClipboardEditView(edited, {}, this);
                sheet->setSaveAction([this, edited, sheet](const EditSheetSave &values) {
                    m_viewModel.saveClipEdits(edited, values.title, values.note, values.text);
                    // Saved: the view model closed the sheet. Otherwise it says why, and the
                    // sheet stays open with what was typed.
                    if (m_viewModel.editingClip() && m_viewModel.persistenceError())
                        sheet->showError(*m_viewModel.persistenceError());
                });
                return sheet;
            },
            &ViewModel::setEditingClip);
    } else if (const std::optional<ClipboardItem> &item = m_viewModel.transformingClip()) {
        presentSheet(
            item->id(),
            [&] {
                return new ClipboardTransformationView(m_viewModel, m_scriptRunner, *item,
                                                       m_callbacks.onPasteText, this);
            },
            &ViewModel::setTransformingClip);
    } else if (const std::optional<ClipboardItem> &item = m_viewModel.snippetEditingClip()) {
        presentSheet(
            item->id(), [&] { return new SnippetEditorView(m_viewModel, *item, this); },
            &ViewModel::setSnippetEditingClip);
    } else if (m_sheet) {
        // The view model closed the sheet (a save went through).
        QPointer<QDialog> sheet = m_sheet;
        m_sheet = nullptr;
        m_sheetItemID = QUuid();
        sheet->done(QDialog::Accepted);
    }
}

} // namespace pellora
