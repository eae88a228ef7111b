#include "app/PickerPopover.h"

#include "picker/ClipListView.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/PickerPresentation.h"
#include "picker/PickerViewModelSeam.h"
#include "platform/clock/Clock.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellora {

PickerPopover::PickerPopover(ViewModel &viewModel, const Clock &clock, Callbacks callbacks,
                             QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_viewModel(viewModel)
    , m_clock(clock)
    , m_callbacks(std::move(callbacks))
{
    setWindowTitle(QStringLiteral("Pellora"));
    setObjectName(QStringLiteral("pellora.picker"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    m_header = new PickerHeader(
        [this] {
            m_viewModel.setPauseUntil(std::nullopt);
            m_viewModel.setIsPausedIndefinitely(false);
        },
        [this] {
            const Date now = m_clock.now();
            const auto deadline = m_viewModel.ignoreNextCopyDeadline();
            m_viewModel.setIgnoreNextCopyDeadline(
                deadline && *deadline >= now
                    ? std::nullopt
                    : std::optional<Date>(now.adding(600)));
        },
        this);
    layout->addWidget(m_header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pellora.search"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_viewModel.setSearchQuery(text); });
    connect(&m_viewModel, &ViewModel::searchQueryChanged, this, [this] {
        if (m_search->text() != m_viewModel.searchQuery())
            m_search->setText(m_viewModel.searchQuery());
    });
    layout->addWidget(m_search);

    m_list = new ClipListView(viewModel, clock, nullptr, this);
    m_list->setOnPaste(m_callbacks.onPaste);
    m_list->setOnAction(m_callbacks.onAction);
    layout->addWidget(m_list, 1);

    m_footer = new PickerFooter(m_callbacks.onOpenSettings, [] {}, m_callbacks.onQuit, this);
    layout->addWidget(m_footer);

    for (auto changed : {&ViewModel::clipsChanged, &ViewModel::permissionSnapshotChanged,
                         &ViewModel::pauseUntilChanged, &ViewModel::isPausedIndefinitelyChanged,
                         &ViewModel::isMonitoringEnabledChanged,
                         &ViewModel::ignoreNextCopyDeadlineChanged})
        connect(&m_viewModel, changed, this, &PickerPopover::refreshHeader);
    refreshHeader();
}

PickerPopover::~PickerPopover() = default;

void PickerPopover::refreshHeader()
{
    const ClipboardPrivacyStatus status = pickerViewModel::privacyStatus(m_viewModel, m_clock.now());
    const AutomaticPasteAvailability availability = pickerViewModel::automaticPasteAvailability(m_viewModel);
    PickerHeaderState state;
    state.clipCount = int(m_viewModel.clips().size());
    state.statusTitle = headerStatusTitle(availability, pickerViewModel::privacyStatusText(status));
    state.isPaused = isCapturePaused(status);
    state.hasPermissionIssue = availability != AutomaticPasteAvailability::ready;
    const auto deadline = m_viewModel.ignoreNextCopyDeadline();
    state.isIgnoringNextCopy = deadline && *deadline >= m_clock.now();
    m_header->setState(state);
    m_footer->setAccessibilityMode(m_viewModel.accessibilityModeEnabled());
}

void PickerPopover::present(QPoint origin)
{
    m_search->setText(m_viewModel.searchQuery());
    refreshHeader();
    move(origin);
    show();
    raise();
    activateWindow();
    m_search->setFocus(Qt::PopupFocusReason);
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
        // A menu or dialog of the picker itself keeps it open.
        QWidget *active = QApplication::activeWindow();
        if (!active || !isAncestorOf(active)) {
            if (m_callbacks.onDismiss)
                m_callbacks.onDismiss();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (m_callbacks.onDismiss)
                m_callbacks.onDismiss();
            return true;
        }
    }
    return QWidget::event(event);
}

bool PickerPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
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
            if (modifiers & Qt::ShiftModifier)
                m_callbacks.onAction(ClipboardItemAction::pastePlainText, *item);
            else if (m_callbacks.onPaste)
                m_callbacks.onPaste(*item);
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
