#include "app/PickerPopover.h"

#include "picker/ClipListView.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellora {

namespace {

ClipboardPopoverView::Callbacks viewCallbacks(ViewModel &viewModel,
                                              const PickerPopover::Callbacks &given)
{
    const PlainCallback dismiss = given.onDismiss;
    ClipboardPopoverView::Callbacks callbacks{
        .onPaste = given.onPaste,
        .onPasteText = given.onPasteText,
        .onAction = given.onAction,
        .onOpenSettings = given.onOpenSettings,
        .openSettings = given.openSettings,
        .onRequestAccessibility = given.onRequestAccessibility,
        .onOpenAccessibilitySettings = given.onOpenAccessibilitySettings,
        .onContinueCopyOnly = given.onContinueCopyOnly,
        .onDismiss = dismiss,
        .onQuit = given.onQuit,
    };
    if (!callbacks.onRequestAccessibility) {
        callbacks.onRequestAccessibility = [&viewModel, dismiss] {
            if (dismiss)
                dismiss();
            viewModel.refreshPermissions(true, true);
        };
    }
    if (!callbacks.onOpenAccessibilitySettings) {
        callbacks.onOpenAccessibilitySettings = [&viewModel, dismiss] {
            if (dismiss)
                dismiss();
            viewModel.openAccessibilitySettings();
        };
    }
    if (!callbacks.onContinueCopyOnly)
        callbacks.onContinueCopyOnly = [&viewModel] {
            viewModel.setAllowsPickerCopyOnlyMode(true);
        };
    return callbacks;
}

} // namespace

PickerPopover::PickerPopover(ViewModel &viewModel, AppleScriptRunner &scriptRunner,
                             ClipboardPopoverView::Services services, Callbacks callbacks,
                             QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_viewModel(viewModel)
    , m_callbacks(std::move(callbacks))
{
    setWindowTitle(QStringLiteral("Pellora"));
    setObjectName(QStringLiteral("pellora.picker.window"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new ClipboardPopoverView(viewModel, scriptRunner, services,
                                      viewCallbacks(viewModel, m_callbacks), this);
    layout->addWidget(m_view);
    searchField()->installEventFilter(this);
    list()->installEventFilter(this);
}

PickerPopover::~PickerPopover() = default;

QLineEdit *PickerPopover::searchField() const
{
    return m_view->searchField();
}

ClipListView *PickerPopover::list() const
{
    return m_view->list();
}

void PickerPopover::present(QPoint origin)
{
    move(origin);
    show();
    raise();
    activateWindow();
}

void PickerPopover::dismiss()
{
    m_dismissing = true;
    hide();
    m_dismissing = false;
}

bool PickerPopover::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !m_dismissing) {
        // Another window took the focus (a click elsewhere): the picker leaves, as a popover.
        // A menu, alert or sheet of the picker itself keeps it open.
        QWidget *active = QApplication::activeWindow();
        // isAncestorOf stops at window borders, and the sheets and the alert are windows.
        bool ownWindow = false;
        for (const QWidget *widget = active; widget && !ownWindow; widget = widget->parentWidget())
            ownWindow = widget == this;
        if (!ownWindow) {
            if (m_callbacks.onDismiss)
                m_callbacks.onDismiss();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !m_viewModel.accessibilityModeEnabled()) {
            if (m_callbacks.onDismiss)
                m_callbacks.onDismiss();
            return true;
        }
    }
    return QWidget::event(event);
}

bool PickerPopover::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == searchField() || watched == list()) && event->type() == QEvent::KeyPress &&
        !m_viewModel.accessibilityModeEnabled()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool PickerPopover::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Down:
        m_viewModel.selectNextClip();
        return true;
    case Qt::Key_Up:
        m_viewModel.selectPreviousClip();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const std::optional<ClipboardItem> item = m_viewModel.selectedClip()) {
            if (modifiers & Qt::ShiftModifier) {
                if (m_callbacks.onAction)
                    m_callbacks.onAction(ClipboardItemAction::pastePlainText, *item);
            } else if (m_callbacks.onPaste) {
                m_callbacks.onPaste(*item);
            }
        }
        return true;
    case Qt::Key_Escape:
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
        return true;
    default:
        return false;
    }
}

} // namespace pellora
