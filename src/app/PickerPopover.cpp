#include "app/PickerPopover.h"

#include "picker/ClipListView.h"
#include "platform/keyboard/KeyLayout.h"
#include "platform/keyboard/QtKeyPress.h"
#include "platform/workspace/ServerFocusEvents.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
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
    if (!callbacks.onContinueCopyOnly)
        callbacks.onContinueCopyOnly = [&viewModel] {
            viewModel.setAllowsPickerCopyOnlyMode(true);
        };
    return callbacks;
}

} // namespace

PickerPopover::PickerPopover(ViewModel &viewModel, KeyEventPaster &scriptRunner,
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

void PickerPopover::prepareWindow()
{
    if (isVisible())
        return;
    ensurePolished();
    winId();
    layout()->activate();
}

void PickerPopover::paintAwayFromScreen()
{
    if (isVisible())
        return;
    // The screen's own pixel format and ratio, so the glyphs cached are the ones its frames use.
    QPixmap frame(size() * devicePixelRatioF());
    frame.setDevicePixelRatio(devicePixelRatioF());
    render(&frame);
}

void PickerPopover::dismiss()
{
    m_dismissing = true;
    hide();
    m_dismissing = false;
}

bool PickerPopover::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !windowSystemReportsServerFocus()) {
        m_hasHadTheKeyboard = true;
    } else if (event->type() == QEvent::WindowDeactivate && isVisible() && !m_dismissing &&
               m_hasHadTheKeyboard) {
        // Another window took the focus (a click elsewhere): the picker leaves, as a popover.
        // A menu, alert or sheet of the picker itself keeps it open. Only once the X server
        // has given the picker the keyboard: the toolkit takes its own request to activate the
        // picker, which it sees go by, for the focus, and the settings window getting the
        // server's focus back after the shortcut's key grab would deactivate a picker that
        // never had the keyboard (the window manager gives it the keyboard right after).
        if (!isOwnWindow(QApplication::activeWindow())) {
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

void PickerPopover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Seen before the focused widget sees them, wherever the focus is in the window.
    qApp->installEventFilter(this);
}

void PickerPopover::hideEvent(QHideEvent *event)
{
    m_hasHadTheKeyboard = false;
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool PickerPopover::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (isServerFocusIn(eventType, message))
        m_hasHadTheKeyboard = true;
    return QWidget::nativeEvent(eventType, message, result);
}

bool PickerPopover::isOwnWindow(const QWidget *window) const
{
    // isAncestorOf stops at window borders, and the sheets and the alert are windows.
    for (const QWidget *widget = window; widget; widget = widget->parentWidget()) {
        if (widget == this)
            return true;
    }
    return false;
}

void PickerPopover::takeTheKeyboardBackFrom(const QWidget *closed)
{
    // The window manager gives the keyboard of a closed window to a window of its choice: the
    // settings window when it is open rather than the picker, a tool window. The picker asks
    // for it back once the sheet is unmapped; the window manager learns of the unmapping, and
    // makes its own choice, before it reads the request (see RunningApplications::activate).
    if (closed == this || !closed->isWindow() || !qobject_cast<const QDialog *>(closed) ||
        !isVisible() || m_dismissing || !isOwnWindow(closed) || !m_callbacks.takeKeyboard)
        return;
    m_callbacks.takeKeyboard(*this);
}

bool PickerPopover::eventFilter(QObject *watched, QEvent *event)
{
    // Sent once the window is unmapped.
    if (event->type() == QEvent::Hide && watched->isWidgetType())
        takeTheKeyboardBackFrom(static_cast<QWidget *>(watched));
    const bool isKey =
        event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (isKey && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this &&
        offerKey(*static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

std::optional<quint32> PickerPopover::pressedKeyCode(const QKeyEvent &event) const
{
    // The picker's keys are keys, not what they type: on a French keyboard the key of 1 types &
    // and on a Russian one Ctrl+C types a Cyrillic letter, and both still are the picker's.
    if (m_keyLayout && event.nativeScanCode() != 0) {
        if (const std::optional<quint32> keyCode =
                m_keyLayout->virtualKeyCodeOfKey(event.nativeScanCode()))
            return keyCode;
    }
    const std::optional<VirtualKeyPress> key =
        virtualKeyPress(event.key(), event.modifiers(), event.nativeVirtualKey());
    if (!key)
        return std::nullopt;
    return key->keyCode;
}

bool PickerPopover::offerKey(QKeyEvent &event)
{
    if (!m_callbacks.onKeyPress || isModifierOnlyKey(event.key()))
        return false;
    const std::optional<quint32> keyCode = pressedKeyCode(event);
    if (!keyCode)
        return false;
    PickerKeyPress press;
    press.keyCode = *keyCode;
    press.modifiers = hotKeyModifiersForEventFlags(eventFlagsForQtModifiers(event.modifiers()));
    press.isAutoRepeat = event.isAutoRepeat();
    // The focus decides, not the receiver: a key that the focused widget leaves goes on to its
    // parents, and must not become the picker's on the way.
    const QWidget *focus = QApplication::focusWidget();
    press.inSearchOrList = !focus || focus == this || focus == m_view || focus == searchField() ||
                           focus == list() || list()->isAncestorOf(focus);
    // Claimed at the shortcut stage, so that no shortcut of the window takes the key first;
    // acted on when it arrives.
    const bool act = event.type() == QEvent::KeyPress;
    if (!m_callbacks.onKeyPress(press, act))
        return false;
    event.accept();
    return true;
}

} // namespace pellora
