// The controller's keys: the open-picker shortcut and Paste Next for the life of the process
// and the swap of the shortcut (global hot keys), the picker's keys while it is open (key
// presses of its own window), and what each does.
#include "app/ClipboardMenuController.h"

#include "app/FocusReturn.h"
#include "app/NavigationRepeat.h"
#include "app/ShellHotKeys.h"
#include "model/HoldTriggerKey.h"
#include "platform/clock/Scheduler.h"
#include "platform/keyboard/KeyEvents.h"
#include "platform/workspace/RunningApplications.h"
#include "services/KeyStrokePoster.h"
#include "viewmodel/ViewModel.h"

namespace pellora {

void ClipboardMenuController::registerGlobalHotKeys(ShellHotKeys &hotKeys, ViewModel &viewModel)
{
    if (const std::optional<QString> failure =
            hotKeys.registerOpenPicker(viewModel.globalShortcut()))
        viewModel.reportGlobalShortcutFailure(*failure);
    if (const std::optional<QString> failure = hotKeys.registerPasteNext())
        viewModel.reportQueueShortcutFailure(*failure);
}

void ClipboardMenuController::installHotKeys(bool registersGlobalHotKeys)
{
    m_shellHotKeys = m_services.shellHotKeys;
    if (!m_shellHotKeys) {
        m_ownShellHotKeys = std::make_unique<ShellHotKeys>(*m_services.hotKeys);
        m_shellHotKeys = m_ownShellHotKeys.get();
        if (registersGlobalHotKeys)
            registerGlobalHotKeys(*m_shellHotKeys, m_viewModel);
    }
    m_shellHotKeys->setHandler([this](quint32 id) {
        // Hot keys arrive from the X connection: act in a later turn, as any other input.
        m_services.scheduler.schedule(0, [self = QPointer(this), id] {
            if (self)
                self->handleHotKey(id);
        });
    });
    if (!registersGlobalHotKeys)
        return;
    connect(&m_viewModel, &ViewModel::requestedGlobalShortcutChanged, this, [this] {
        if (const std::optional<GlobalShortcut> requested = m_viewModel.requestedGlobalShortcut())
            applyRequestedGlobalShortcut(*requested);
    });
    if (const std::optional<GlobalShortcut> requested = m_viewModel.requestedGlobalShortcut())
        applyRequestedGlobalShortcut(*requested);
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

std::optional<quint32> ClipboardMenuController::holdModifier() const
{
    if (!m_viewModel.isHoldToOpenEnabled())
        return std::nullopt;
    return hotKeyModifier(m_viewModel.holdTriggerKey());
}

void ClipboardMenuController::setTriggerModifierHeld(bool held)
{
    m_isTriggerModifierHeld = held;
    if (!held)
        m_handsChordsBack = false;
}

bool ClipboardMenuController::handlePickerKeyPress(const PickerKeyPress &press, bool act)
{
    if (!m_isMenuPresented)
        return false;
    // Every key of a hold-opened picker comes with the trigger held (letting go closes it).
    // Only the keys made to be pressed that way are the picker's: a slow Ctrl+C, Ctrl+V or
    // Ctrl+Z was meant for the application behind the picker, and goes there.
    const quint32 trigger = hotKeyModifier(m_viewModel.holdTriggerKey());
    if (m_handsChordsBack && (press.modifiers & trigger)) {
        const std::optional<HotKeyCenter::HotKeyId> id =
            pickerKeyId(isPickerRestricted() ? PickerKeyMode::restricted : PickerKeyMode::normal,
                        trigger, press.keyCode, press.modifiers);
        if (id && isTakenWhileTriggerHeld(*id)) {
            // In accessibility mode the picker's widgets have the keys.
            if (m_viewModel.accessibilityModeEnabled())
                return false;
            if (act && !press.isAutoRepeat)
                handleHotKey(*id);
            return true;
        }
        if (act)
            handChordBack(press.keyCode, press.modifiers);
        return true;
    }
    const std::optional<HotKeyCenter::HotKeyId> id =
        pickerKeyId(pickerKeyMode(), holdModifier(), press.keyCode, press.modifiers);
    if (!id || !press.inSearchOrList)
        return false;
    // A held key acts once; held arrows repeat at the desktop's pace through their own timer.
    if (act && !press.isAutoRepeat)
        handleHotKey(*id);
    return true;
}

void ClipboardMenuController::handChordBack(quint32 keyCode, quint32 modifiers)
{
    PasteDestination destination = m_pasteSession.takeDestination();
    closePicker(false);
    auto activatable = std::dynamic_pointer_cast<ActivatablePasteDestination>(destination);
    if (!activatable)
        return;
    const qint64 ownProcess = m_services.applications.currentApplication().processIdentifier;
    FocusReturn::start(activatable, ownProcess, m_services.scheduler,
                       [keyStrokes = m_services.keyStrokes, keyCode, modifiers](bool focusReturned) {
                           if (focusReturned && keyStrokes)
                               keyStrokes->postChord(
                                   keyCode, eventFlagsForHotKeyModifiers(modifiers), {});
                       });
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
    if (m_viewModel.visibleClipCount() > 0)
        m_viewModel.setSelectedClipIndex(std::max(m_viewModel.selectedClipIndex() - 1, 0));
}

} // namespace pellora
