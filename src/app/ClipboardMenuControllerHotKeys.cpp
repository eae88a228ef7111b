// The controller's hot keys: the open-picker shortcut and Paste Next for the life of the
// process, the swap of the shortcut, the picker's keys while it is open, and what each does.
#include "app/ClipboardMenuController.h"

#include "app/NavigationRepeat.h"
#include "app/ShellHotKeys.h"
#include "model/HoldTriggerKey.h"
#include "platform/keyboard/KeyEvents.h"
#include "viewmodel/ViewModel.h"

namespace pellora {

void ClipboardMenuController::installHotKeys(bool registersGlobalHotKeys)
{
    m_shellHotKeys = std::make_unique<ShellHotKeys>(*m_services.hotKeys, [this](quint32 id) {
        // Hot keys arrive from the X connection: act in a later turn, as any other input.
        m_services.scheduler.schedule(0, [self = QPointer(this), id] {
            if (self)
                self->handleHotKey(id);
        });
    });
    if (m_services.keyState)
        m_navigationRepeat =
            std::make_unique<NavigationRepeat>(m_services.scheduler, *m_services.keyState);
    if (!registersGlobalHotKeys)
        return;
    if (const std::optional<QString> failure =
            m_shellHotKeys->registerOpenPicker(m_viewModel.globalShortcut()))
        m_viewModel.reportGlobalShortcutFailure(*failure);
    if (const std::optional<QString> failure = m_shellHotKeys->registerPasteNext())
        m_viewModel.reportQueueShortcutFailure(*failure);
    connect(&m_viewModel, &ViewModel::requestedGlobalShortcutChanged, this, [this] {
        if (const std::optional<GlobalShortcut> requested = m_viewModel.requestedGlobalShortcut())
            applyRequestedGlobalShortcut(*requested);
    });
    if (const std::optional<GlobalShortcut> requested = m_viewModel.requestedGlobalShortcut())
        applyRequestedGlobalShortcut(*requested);
    observeSettingsThatChangePickerKeys();
}

void ClipboardMenuController::observeSettingsThatChangePickerKeys()
{
    for (auto changed : {&ViewModel::isHoldToOpenEnabledChanged, &ViewModel::holdTriggerKeyChanged})
        connect(&m_viewModel, changed, this,
                &ClipboardMenuController::reregisterPickerKeysWhilePresented);
}

void ClipboardMenuController::setPickerShortcutSuspended(bool suspended)
{
    if (!m_shellHotKeys)
        return;
    if (suspended) {
        m_shellHotKeys->suspendOpenPicker();
        return;
    }
    if (const std::optional<QString> failure =
            m_shellHotKeys->resumeOpenPicker(m_viewModel.globalShortcut()))
        m_viewModel.reportGlobalShortcutFailure(*failure);
}

void ClipboardMenuController::applyRequestedGlobalShortcut(const GlobalShortcut &requested)
{
    if (!m_shellHotKeys)
        return;
    const ShellHotKeys::SwapOutcome outcome =
        m_shellHotKeys->applyRequestedGlobalShortcut(requested, m_viewModel.globalShortcut());
    if (outcome.saved)
        m_viewModel.saveGlobalShortcut(requested);
    else
        m_viewModel.rejectRequestedGlobalShortcut(requested, outcome.message);
}

bool ClipboardMenuController::isPickerRestricted() const
{
    return m_viewModel.automaticPasteAvailability() != AutomaticPasteAvailability::ready
        && !m_viewModel.allowsPickerCopyOnlyMode();
}

PickerKeyMode ClipboardMenuController::pickerKeyMode() const
{
    if (m_viewModel.accessibilityModeEnabled())
        return PickerKeyMode::handledByPicker;
    return isPickerRestricted() ? PickerKeyMode::restricted : PickerKeyMode::normal;
}

void ClipboardMenuController::registerPickerInteractionHotKeys()
{
    if (!m_shellHotKeys)
        return;
    if (!m_isMenuPresented) {
        m_shellHotKeys->unregisterPickerInteractionKeys();
        return;
    }
    std::optional<quint32> holdModifier;
    if (m_viewModel.isHoldToOpenEnabled())
        holdModifier = hotKeyModifier(m_viewModel.holdTriggerKey());
    m_shellHotKeys->registerPickerInteractionKeys(pickerKeyMode(), holdModifier);
}

void ClipboardMenuController::reregisterPickerKeysWhilePresented()
{
    if (m_isMenuPresented)
        registerPickerInteractionHotKeys();
}

std::size_t ClipboardMenuController::pickerInteractionHotKeyCount() const
{
    return m_shellHotKeys ? m_shellHotKeys->interactionKeyCount() : 0;
}

void ClipboardMenuController::handleHotKey(quint32 id)
{
    Q_EMIT hotKeyPressed(id);
    if (id == ShellHotKeys::openPickerId || id == ShellHotKeys::swappedOpenPickerId) {
        if (m_isMenuPresented)
            closePicker(true);
        else
            openPicker(PickerOrigin::globalShortcut);
        return;
    }
    if (id == ShellHotKeys::pasteNextId) {
        m_viewModel.pasteNextQueuedClip(m_scriptRunner);
        return;
    }
    if (!m_isMenuPresented)
        return;
    if (isPickerRestricted()) {
        if (id == PickerHotKeyId::escape)
            closePicker(true);
        return;
    }
    handlePickerKey(id);
}

void ClipboardMenuController::handlePickerKey(quint32 id)
{
    if (const std::optional<int> number = pickerItemNumber(id)) {
        const bool typesIntoSearch = id < PickerHotKeyId::firstKeypadDigit
            && !m_viewModel.searchQuery().isEmpty();
        if (typesIntoSearch) {
            m_viewModel.appendSearchDigit(*number);
            return;
        }
        if (const std::optional<ClipboardItem> item =
                m_viewModel.selectClipAtShortcutNumber(*number))
            pasteSelectedItem(*item, false);
        return;
    }
    const std::optional<ClipboardItem> selected = m_viewModel.selectedClip();
    switch (id) {
    case PickerHotKeyId::up:
    case PickerHotKeyId::down: {
        const bool up = id == PickerHotKeyId::up;
        if (m_viewModel.isActionMenuPresented())
            up ? m_viewModel.selectPreviousAction() : m_viewModel.selectNextAction();
        else
            up ? m_viewModel.selectPreviousClip() : m_viewModel.selectNextClip();
        return startNavigationRepeat(up, up ? VirtualKeyCode::upArrow
                                            : VirtualKeyCode::downArrow);
    }
    case PickerHotKeyId::commit:
    case PickerHotKeyId::keypadCommit:
        if (m_viewModel.isActionMenuPresented() && selected) {
            if (const std::optional<ClipboardItemAction> action = m_viewModel.selectedAction())
                return performPickerAction(*action, *selected);
        }
        return commitSelectionWithHotKey();
    case PickerHotKeyId::escape:
        return handleEscapeKey();
    case PickerHotKeyId::pastePlainText:
        if (selected && selected->plainText())
            pasteSelectedItem(*selected, true);
        return;
    case PickerHotKeyId::copyAndClose:
        return copySelectionAndClose();
    case PickerHotKeyId::togglePin:
        if (selected) {
            m_viewModel.setIsActionMenuPresented(false);
            m_viewModel.togglePin(*selected);
        }
        return;
    case PickerHotKeyId::deleteItem:
        if (selected)
            performPickerAction(ClipboardItemAction::deleteItem, *selected);
        return;
    case PickerHotKeyId::toggleActionMenu:
        return m_viewModel.toggleActionMenu();
    case PickerHotKeyId::space:
        if (!m_viewModel.searchQuery().isEmpty())
            m_viewModel.setSearchQuery(m_viewModel.searchQuery() + QLatin1Char(' '));
        else
            m_viewModel.togglePreview();
        return;
    default:
        return;
    }
}

void ClipboardMenuController::handleEscapeKey()
{
    // Escape backs out one level at a time, except in a picker opened by a double tap, which
    // the same quick gesture closes at once.
    if (m_openedFromCommandDoubleTap)
        return closePicker(true);
    if (m_viewModel.isPreviewPresented())
        return m_viewModel.setIsPreviewPresented(false);
    if (m_viewModel.isActionMenuPresented())
        return m_viewModel.setIsActionMenuPresented(false);
    if (!m_viewModel.searchQuery().isEmpty())
        return m_viewModel.setSearchQuery(QString());
    closePicker(true);
}

void ClipboardMenuController::commitSelectionWithHotKey()
{
    if (!m_isMenuPresented)
        return;
    if (const std::optional<ClipboardItem> selected = m_viewModel.selectedClip())
        pasteSelectedItem(*selected, false);
}

void ClipboardMenuController::copySelectionAndClose()
{
    const std::optional<ClipboardItem> selected = m_viewModel.selectedClip();
    if (!selected)
        return;
    if (const std::optional<QString> message =
            ClipboardItem::missingFilesMessage(selected->missingFileURLs())) {
        m_viewModel.setPersistenceError(*message);
        return;
    }
    m_viewModel.setIsActionMenuPresented(false);
    closePicker(true);
    m_viewModel.copyClip(*selected, false, true);
}

void ClipboardMenuController::startNavigationRepeat(bool up, quint32 keyCode)
{
    if (!m_navigationRepeat)
        return;
    m_navigationRepeat->start(
        keyCode,
        [this] {
            return m_isMenuPresented && !(m_openedFromHold && !m_isTriggerModifierHeld);
        },
        [this, up] { stepNavigation(up); });
}

void ClipboardMenuController::stepNavigation(bool up)
{
    if (m_viewModel.isActionMenuPresented()) {
        if (up)
            m_viewModel.setSelectedActionIndex(std::max(m_viewModel.selectedActionIndex() - 1, 0));
        else
            m_viewModel.selectNextAction();
        return;
    }
    if (!up)
        return m_viewModel.selectNextClip();
    if (!m_viewModel.visibleClips().isEmpty())
        m_viewModel.setSelectedClipIndex(std::max(m_viewModel.selectedClipIndex() - 1, 0));
}

} // namespace pellora
