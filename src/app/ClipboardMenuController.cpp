#include "app/ClipboardMenuController.h"

#include "app/FocusReturn.h"
#include "app/LaunchNotice.h"
#include "app/NavigationRepeat.h"
#include "app/OwnWindowKeyCatcher.h"
#include "app/PaintMarks.h"
#include "app/PelloraStatusIconRenderer.h"
#include "app/PickerPopover.h"
#include "app/PopoverPlacement.h"
#include "app/RunningApplicationDestination.h"
#include "app/ShellHotKeys.h"
#include "app/StatusIconFeedback.h"
#include "app/StatusIconState.h"
#include "app/TrayIconPlacement.h"
#include "picker/AppPalette.h"
#include "picker/WindowForward.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/workspace/RunningApplications.h"
#include "services/KeyEventPaster.h"
#include "services/PelloraAnalytics.h"
#include "services/ScreenReaderAnnouncements.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QCursor>
#include <QPalette>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

namespace pellora {

QString PasteSessionText::focusNotReturned(PasteChord chord)
{
    return QStringLiteral("Pellora copied the item \u2014 ") + pasteInstruction(chord) +
           QStringLiteral(". Focus could not be returned to the previous application.");
}

namespace {

constexpr int errorAnnouncementPriority = 90;

std::optional<QString> pickerTrigger(PickerOrigin origin)
{
    switch (origin) {
    case PickerOrigin::statusItem:
        return QStringLiteral("status_item");
    case PickerOrigin::globalShortcut:
        return QStringLiteral("global_shortcut");
    case PickerOrigin::commandDoubleTap:
        return QStringLiteral("command_double_tap");
    case PickerOrigin::hold:
        return QStringLiteral("hold");
    case PickerOrigin::anotherInstance:
    case PickerOrigin::interfaceTest:
        return std::nullopt;
    }
    return std::nullopt;
}

// The panel's colour where the tray shows the icon, when the tray gives its place.
std::optional<QColor> trayBackground(const QSystemTrayIcon &icon)
{
    const QRect geometry = icon.geometry();
    QScreen *screen = QGuiApplication::screenAt(geometry.center());
    if (!geometry.isValid() || geometry.isEmpty() || !screen)
        return std::nullopt;
    const QRect around = geometry.adjusted(-2, -2, 2, 2);
    return panelColorAround(
        screen->grabWindow(0, around.x(), around.y(), around.width(), around.height()).toImage());
}

} // namespace

ClipboardMenuController::ClipboardMenuController(ViewModel &viewModel,
                                                 KeyEventPaster &scriptRunner,
                                                 Services services, bool registersHotKeys,
                                                 bool showsStatusItem, bool usesUITestWindows,
                                                 QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_scriptRunner(scriptRunner)
    , m_services(std::move(services))
    , m_usesUITestWindows(usesUITestWindows)
{
    // A copy into a window that takes no paste key is told when it happens, whole, in the
    // tray's balloon (or a small window), not in the picker's next opening over another one.
    // (The view model speaks its own short hint in accessibility mode.)
    connect(&m_scriptRunner, &KeyEventPaster::copiedForTheUserToPaste, this,
            [this](const QString &message) { showNotice(message, m_statusItem); });
    if (showsStatusItem) {
        configureStatusButton();
        // The picker's window is built when it is first opened: it is the costliest part of
        // the start-up and many sessions start long before the first use.
        m_feedback = std::make_unique<StatusIconFeedback>(
            m_services.scheduler,
            [this](const StatusIconFeedback::Frame &frame) {
                if (frame.kind == StatusIconFeedback::Frame::Kind::resting)
                    return refreshStatusIcon();
                showStatusIcon(m_statusIcons.frame(frame, m_trayAppearance));
            },
            [this](const QString &text, int priority) {
                announceForScreenReader(text, priority, m_services.announcer);
            });
        connect(&m_viewModel, &ViewModel::objectWillChange, this, [this] {
            if (m_iconRefreshScheduled)
                return;
            m_iconRefreshScheduled = true;
            // A later turn, so the refresh sees the changed state.
            m_services.scheduler.schedule(0, [self = QPointer(this)] {
                if (!self)
                    return;
                self->m_iconRefreshScheduled = false;
                self->refreshStatusIcon();
            });
        });
        m_lastPermissionState = m_viewModel.permissionSnapshot();
        m_lastCopyOnlyState = m_viewModel.allowsPickerCopyOnlyMode();
        for (auto changed :
             {&ViewModel::permissionSnapshotChanged, &ViewModel::allowsPickerCopyOnlyModeChanged})
            connect(&m_viewModel, changed, this, [this] {
                if (m_lastPermissionState == m_viewModel.permissionSnapshot()
                    && m_lastCopyOnlyState == m_viewModel.allowsPickerCopyOnlyMode())
                    return;
                m_lastPermissionState = m_viewModel.permissionSnapshot();
                m_lastCopyOnlyState = m_viewModel.allowsPickerCopyOnlyMode();
                refreshStatusIcon();
            });
        connect(&m_viewModel, &ViewModel::isPreviewPresentedChanged, this,
                &ClipboardMenuController::resizePopover);
        connect(&m_viewModel, &ViewModel::accessibilityModeEnabledChanged, this, [this] {
            resizePopover();
            refreshStatusIcon();
            if (m_viewModel.accessibilityModeEnabled())
                announceForScreenReader(QStringLiteral("Accessibility Mode enabled"), 50,
                                     m_services.announcer);
        });
        m_trayAppearance = currentTrayAppearance();
        refreshStatusIcon();
        m_statusItem->show();
        // Once the tray has placed the icon, its panel says whether to draw for a dark one.
        m_services.scheduler.schedule(0.5, [self = QPointer(this)] {
            if (!self)
                return;
            self->m_trayAppearance = self->currentTrayAppearance();
            self->refreshStatusIcon();
        });
    }
    if (m_services.keyState)
        m_navigationRepeat =
            std::make_unique<NavigationRepeat>(m_services.scheduler, *m_services.keyState);
    if ((registersHotKeys || usesUITestWindows)
        && (m_services.hotKeys || m_services.shellHotKeys))
        installHotKeys(registersHotKeys);
}

ClipboardMenuController::~ClipboardMenuController()
{
    m_navigationRepeat.reset();
    if (m_shellHotKeys) {
        m_shellHotKeys->releaseAll();
        m_shellHotKeys->setHandler({});
    }
    delete m_popover;
    delete m_uiTestWindow;
    delete m_uiTestSettingsWindow;
}

StatusIconAppearance ClipboardMenuController::currentTrayAppearance() const
{
    StatusIconAppearance appearance;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        appearance.devicePixelRatio = screen->devicePixelRatio();
    std::optional<QColor> background;
    if (m_statusItem && m_statusItem->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        background = trayBackground(*m_statusItem);
    // The desktop's palette, not Pellora's: the appearance setting does not paint the panel.
    appearance.darkPanel =
        isDarkPanel(background, QIcon::themeName(), desktopPalette().color(QPalette::Window));
    return appearance;
}

void ClipboardMenuController::configureStatusButton()
{
    m_statusItem = new QSystemTrayIcon(this);
    m_statusItem->setToolTip(QStringLiteral("Pellora"));
    m_trayIconPlacement = new TrayIconPlacement(*m_statusItem, this);
    // Either button opens the picker; there is no context menu.
    connect(m_statusItem, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context
                    || reason == QSystemTrayIcon::MiddleClick)
                    togglePopoverFromStatusItem();
            });
}

void ClipboardMenuController::refreshStatusIcon()
{
    if (!m_statusItem || (m_feedback && m_feedback->isPlaying()))
        return;
    const StatusIconState state =
        statusIconState(m_viewModel.automaticPasteAvailability(), m_viewModel.privacyStatus(),
                        m_viewModel.privacyStatusText(), m_viewModel.storageError());
    showStatusIcon(m_statusIcons.resting(state.badge, m_trayAppearance));
    if (m_statusItem->toolTip() != state.tooltip)
        m_statusItem->setToolTip(state.tooltip);
}

void ClipboardMenuController::showStatusIcon(const QIcon &icon)
{
    // The tray redraws its icon at every set; most refreshes change nothing.
    if (m_statusItem && icon.cacheKey() != m_statusItem->icon().cacheKey())
        m_statusItem->setIcon(icon);
}

void ClipboardMenuController::playCopyFeedback()
{
    if (m_feedback)
        m_feedback->play(m_viewModel.accessibilityModeEnabled(), false);
}

void ClipboardMenuController::resizePopover()
{
    if (!m_popover)
        return;
    const QSize size =
        popoverContentSize(m_viewModel.accessibilityModeEnabled(), m_viewModel.isPreviewPresented());
    m_popover->resize(size);
    // The picker grows from where it stands (the preview opens beside the list), kept inside
    // the screen: the tray sits at an edge, and growing past it would hide the preview.
    if (QScreen *screen = m_popover->screen(); screen && m_popover->isVisible())
        m_popover->move(keptOnScreen(m_popoverHome.value_or(m_popover->pos()), size,
                                     screen->availableGeometry()));
}

bool ClipboardMenuController::isKeyboardOnlyBorrowed()
{
    // While a grabbed key of ours is held (an arrow held down to scroll), the X server lends
    // the keyboard to the grab and the picker hears that it lost the focus. The window manager
    // still has the picker in front then, which it does not after a click elsewhere.
    if (QApplication::activeWindow())
        return false;
    const std::optional<RunningApplication> front = m_services.applications.frontmostApplication();
    return front
        && front->processIdentifier
               == m_services.applications.currentApplication().processIdentifier;
}

PickerPopover &ClipboardMenuController::ensurePopover()
{
    if (!m_popover) {
        m_popover = makePickerWindow();
        resizePopover();
    }
    return *m_popover;
}

std::vector<std::function<void()>> ClipboardMenuController::pickerPreparation()
{
    if (!m_statusItem)
        return {};
    const QPointer<ClipboardMenuController> self(this);
    // An opened picker has been through every piece already.
    const auto unopened = [self] {
        return self && !(self->m_popover && self->m_popover->isVisible());
    };
    return {
        [self, unopened] {
            if (unopened())
                self->ensurePopover();
        },
        [self, unopened] {
            if (unopened() && self->m_popover)
                self->m_popover->prepareWindow();
        },
        [self, unopened] {
            if (unopened() && self->m_popover)
                self->m_popover->paintAwayFromScreen();
        },
    };
}

PickerPopover *ClipboardMenuController::makePickerWindow()
{
    PickerPopover::Callbacks callbacks;
    QPointer<ClipboardMenuController> self(this);
    callbacks.onPaste = [self](const ClipboardItem &item) {
        if (self)
            self->pasteSelectedItem(item, false);
    };
    callbacks.onPasteText = [self](const QString &text, const ClipboardItem &item) {
        if (self)
            self->pasteTransformedResult(text, item);
    };
    callbacks.onAction = [self](ClipboardItemAction action, const ClipboardItem &item) {
        if (self)
            self->performPickerAction(action, item);
    };
    callbacks.onDismiss = [self] {
        if (self && !self->isKeyboardOnlyBorrowed())
            self->closePicker(true);
    };
    callbacks.onOpenSettings = [self] {
        if (self)
            self->openSettingsFromPicker();
    };
    callbacks.onQuit = m_services.quit;
    callbacks.onRequestAccessibility = [self] {
        if (self)
            self->requestAccessibilityFromPicker();
    };
    callbacks.onContinueCopyOnly = [self] {
        if (self)
            self->continueCopyOnlyFromPicker();
    };
    callbacks.onKeyPress = [self](const PickerKeyPress &press, bool act) {
        return self && self->handlePickerKeyPress(press, act);
    };
    callbacks.takeKeyboard = [self](const QWidget &window) {
        if (self)
            self->activatePickerWindow(window);
    };
    auto *window = new PickerPopover(
        m_viewModel, m_scriptRunner,
        {m_services.clock, m_services.scheduler, m_services.announcer, m_services.icons},
        std::move(callbacks));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setKeyLayout(m_services.keyLayout);
    PaintMarks::watchIfAsked(*window);
    return window;
}

void ClipboardMenuController::sendEvent(AnalyticsEvent event, const QVariantMap &parameters)
{
    if (m_services.analytics)
        m_services.analytics->logAnalyticsEvent(event, parameters);
}

void ClipboardMenuController::togglePopoverFromStatusItem()
{
    if (m_isMenuPresented) {
        closePicker(true);
        return;
    }
    openPicker(PickerOrigin::statusItem);
}

void ClipboardMenuController::openPicker(PickerOrigin origin)
{
    // A hold opens the picker for a quick choice: its search starts enabled only in
    // accessibility mode, where the picker closes on Escape rather than on letting go.
    const bool isHold = origin == PickerOrigin::hold;
    m_viewModel.beginPickerSession(!isHold || m_viewModel.accessibilityModeEnabled());
    if (const std::optional<QString> trigger = pickerTrigger(origin))
        sendEvent(AnalyticsEvent::pickerSession,
                  {{QStringLiteral("action"), QStringLiteral("opened")},
                   {QStringLiteral("trigger"), *trigger}});
    showPickerOpenedBy(origin);
}

void ClipboardMenuController::showPickerOpenedBy(PickerOrigin origin)
{
    m_openedFromHold =
        origin == PickerOrigin::hold && !m_viewModel.accessibilityModeEnabled();
    m_openedFromCommandDoubleTap = origin == PickerOrigin::commandDoubleTap;
    m_handsChordsBack = origin == PickerOrigin::hold;
    showPicker();
}

void ClipboardMenuController::showFromAnotherInstance()
{
    if (m_isMenuPresented) {
        showPicker();
        return;
    }
    openPicker(PickerOrigin::anotherInstance);
}

PasteDestination ClipboardMenuController::beginPasteSession()
{
    RunningApplications &applications = m_services.applications;
    QList<PasteDestination> candidates;
    if (!m_viewModel.topAppId().isEmpty()) {
        for (const RunningApplication &application :
             applications.runningApplications(m_viewModel.topAppId()))
            candidates.append(RunningApplicationDestination::make(application, applications));
    }
    const RunningApplication own = applications.currentApplication();
    return resolvePasteDestination(
        RunningApplicationDestination::make(applications.frontmostApplication(), applications),
        candidates, m_pasteSession.destination, own.processIdentifier,
        own.bundleIdentifier.isEmpty() ? std::nullopt
                                       : std::optional<QString>(own.bundleIdentifier));
}

void ClipboardMenuController::showPicker()
{
    if (!m_statusItem)
        return;
    // Asked for just after the start (a hot key pressed at once), before the tray has taken
    // the icon in: the picker opens under the icon as soon as it is there, not where the icon
    // stood before.
    if (!m_trayIconPlacement->isPlaced()) {
        if (!std::exchange(m_pickerWaitsForTray, true))
            m_trayIconPlacement->whenPlaced([self = QPointer(this)] {
                if (self && std::exchange(self->m_pickerWaitsForTray, false))
                    self->showPicker();
            });
        return;
    }
    ensurePopover();
    m_pasteSession.begin(m_isMenuPresented, [this] { return beginPasteSession(); });
    const QSize size = popoverContentSize(m_viewModel.accessibilityModeEnabled(),
                                          m_viewModel.isPreviewPresented());
    m_popover->resize(size);
    std::optional<QRect> iconGeometry;
    if (m_statusItem && QSystemTrayIcon::isSystemTrayAvailable())
        iconGeometry = m_statusItem->geometry();
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(iconGeometry && iconGeometry->isValid()
                                                    ? iconGeometry->center()
                                                    : pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    m_isMenuPresented = true;
    if (m_popover->isVisible()) {
        m_popover->raise();
        m_popover->activateWindow();
    } else {
        m_popoverHome = popoverOrigin(size, iconGeometry, pointer, available);
        m_popover->present(*m_popoverHome);
    }
    // The toolkit's own request can be refused as focus stealing when the picker was opened
    // by a hot key (no recent input event of ours): ask as a pager does, once it is mapped.
    m_services.scheduler.schedule(0.05, [self = QPointer(this)] {
        if (!self || !self->m_isMenuPresented || !self->m_popover->isVisible()
            || self->m_popover->isActiveWindow())
            return;
        self->activatePickerWindow(*self->m_popover);
    });
}

void ClipboardMenuController::activatePickerWindow(const QWidget &window)
{
    m_services.applications.activateOwnWindow(window.winId());
}

void ClipboardMenuController::closePicker(bool reactivatePrevious)
{
    if (!m_pasteSession.isOpen()) {
        cleanUpPickerSession();
        return;
    }
    sendEvent(AnalyticsEvent::pickerSession,
              {{QStringLiteral("action"), QStringLiteral("closed")},
               {QStringLiteral("search_active"), !m_viewModel.searchQuery().isEmpty()},
               {QStringLiteral("filters_active"), m_viewModel.searchFilters().hasActiveFilters()},
               {QStringLiteral("visible_count"),
                analyticsCountBucket(m_viewModel.visibleClipCount())}});
    const PasteDestination destination = m_pasteSession.endPasteSession(reactivatePrevious);
    if (m_popover && m_popover->isVisible())
        m_popover->dismiss();
    if (m_uiTestWindow) {
        m_uiTestWindow->dismiss();
        m_uiTestWindow->deleteLater();
        m_uiTestWindow = nullptr;
    }
    cleanUpPickerSession();
    if (destination)
        reactivate(destination);
}

void ClipboardMenuController::setSettingsWindowFactory(SettingsWindowFactory factory)
{
    m_settingsWindowFactory = std::move(factory);
}

namespace {

void showCentred(QWidget &window, QSize size)
{
    window.resize(size);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace

void ClipboardMenuController::openUITestSettingsWindow()
{
    // The settings window is made by whoever provides it; without one there is nothing to open.
    QWidget *window = m_settingsWindowFactory ? m_settingsWindowFactory() : nullptr;
    if (!window)
        return;
    delete m_uiTestSettingsWindow;
    window->setWindowFlags(Qt::Window);
    window->setWindowTitle(QStringLiteral("Pellora Settings"));
    showCentred(*window, QSize(720, 460));
    m_uiTestSettingsWindow = window;
    bringWindowForward(*window, [this](const QWidget &shown) { activatePickerWindow(shown); });
}

void ClipboardMenuController::openUITestPickerWindow()
{
    // No destination is resolved for a test window: the test drives Pellora alone.
    if (!m_isMenuPresented)
        m_pasteSession.destination = nullptr;
    m_pasteSession.begin(true, [] { return PasteDestination(); });
    if (m_uiTestWindow)
        m_uiTestWindow->deleteLater();
    m_uiTestWindow = makePickerWindow();
    m_uiTestWindow->setWindowFlags(Qt::Window);
    m_uiTestWindow->setWindowTitle(QStringLiteral("Pellora Picker"));
    const QSize size(400, 430);
    showCentred(*m_uiTestWindow, size);
    m_isMenuPresented = true;
    m_uiTestWindow->present(m_uiTestWindow->pos());
}

void ClipboardMenuController::reactivate(const PasteDestination &destination)
{
    if (auto activatable = std::dynamic_pointer_cast<ActivatablePasteDestination>(destination))
        activatable->activate();
}

void ClipboardMenuController::cleanUpPickerSession()
{
    if (m_navigationRepeat)
        m_navigationRepeat->cancel();
    m_isMenuPresented = false;
    m_openedFromHold = false;
    m_openedFromCommandDoubleTap = false;
    m_handsChordsBack = false;
}

void ClipboardMenuController::openSettingsFromPicker()
{
    m_pasteSession.destination = nullptr;
    closePicker(false);
    sendEvent(AnalyticsEvent::pickerSession,
              {{QStringLiteral("action"), QStringLiteral("settings_opened")}});
    if (m_services.openSettings)
        m_services.openSettings();
}

void ClipboardMenuController::requestAccessibilityFromPicker()
{
    openSettingsFromPicker();
    sendEvent(AnalyticsEvent::permissionAction,
              {{QStringLiteral("action"), QStringLiteral("accessibility_requested")}});
    m_viewModel.refreshPermissions(true, false);
}

void ClipboardMenuController::continueCopyOnlyFromPicker()
{
    m_viewModel.setAllowsPickerCopyOnlyMode(true);
}

void ClipboardMenuController::pasteSelectedItem(const ClipboardItem &item, bool asPlainText)
{
    // A second commit (a double click, Return held down) while one paste is under way would
    // paste twice into the destination.
    if (m_isPasteInFlight)
        return;
    if (const std::optional<QString> message =
            ClipboardItem::missingFilesMessage(item.missingFileURLs())) {
        m_viewModel.setPersistenceError(*message);
        return;
    }
    startPaste({[item, asPlainText](ViewModel &viewModel, KeyEventPaster &paster,
                                    std::function<void()> finished) {
                    viewModel.pasteClip(item, asPlainText, paster, std::move(finished));
                },
                [item, asPlainText](ViewModel &viewModel) {
                    viewModel.copyClip(item, asPlainText, false);
                }});
}

void ClipboardMenuController::pasteTransformedResult(const QString &text, const ClipboardItem &item)
{
    startPaste(
        {[text, item](ViewModel &viewModel, KeyEventPaster &paster,
                      std::function<void()> finished) {
             viewModel.pasteTransformedText(text, item, paster, std::move(finished));
         },
         [text, item](ViewModel &viewModel) { viewModel.copyTextToPasteboard(text, item); }});
}

void ClipboardMenuController::startPaste(PasteContent content)
{
    if (m_isPasteInFlight)
        return;
    // The keys the user types on from the choice wait until the window pasted into has taken
    // the paste, and follow it: held from here, before the picker lets go of the keyboard, and
    // those the server handed the picker before the hold began are caught on their way to it.
    m_scriptRunner.holdTypingUntilPaste();
    m_keysTypedDuringPaste = std::make_unique<OwnWindowKeyCatcher>(
        [&paster = m_scriptRunner](unsigned char keycode, bool down) {
            return paster.setAsideKeyTypedMeanwhile(keycode, down);
        });
    PasteDestination destination = m_pasteSession.takeDestination();
    closePicker(false);
    m_isPasteInFlight = true;
    m_services.scheduler.schedule(
        0, [self = QPointer(this), destination, content = std::move(content)] {
            if (self)
                self->returnFocusAndPaste(destination, content);
        });
}

void ClipboardMenuController::returnFocusAndPaste(PasteDestination destination,
                                                  PasteContent content)
{
    auto activatable = std::dynamic_pointer_cast<ActivatablePasteDestination>(destination);
    if (!activatable) {
        copyOnlyFallback(content, PasteChord::ctrlV);
        return finishPaste();
    }
    const qint64 ownProcess = m_services.applications.currentApplication().processIdentifier;
    FocusReturn::start(activatable, ownProcess, m_services.scheduler,
                       [self = QPointer(this), activatable, content](bool focusReturned) {
                           if (!self)
                               return;
                           if (!focusReturned) {
                               self->copyOnlyFallback(content, activatable->pasteChord());
                               return self->finishPaste();
                           }
                           content.paste(self->m_viewModel, self->m_scriptRunner, [self] {
                               if (self)
                                   self->finishPaste();
                           });
                       });
}

void ClipboardMenuController::copyOnlyFallback(const PasteContent &content, PasteChord chord)
{
    content.copy(m_viewModel);
    // Shift+Insert pastes the primary selection: the copy goes there too, or the user is not
    // told to press it.
    if (!m_scriptRunner.offerForChord(chord))
        chord = PasteChord::none;
    const QString message = PasteSessionText::focusNotReturned(chord);
    m_scriptRunner.reportFailure(message);
    if (m_viewModel.accessibilityModeEnabled())
        announceForScreenReader(message, errorAnnouncementPriority, m_services.announcer);
}

void ClipboardMenuController::finishPaste()
{
    // A paste that went out has given the keyboards back; one that did not gives them now.
    m_scriptRunner.endHoldWithoutPaste();
    m_keysTypedDuringPaste.reset();
    m_isPasteInFlight = false;
}

void ClipboardMenuController::performPickerAction(ClipboardItemAction action,
                                                  const ClipboardItem &item)
{
    if (!isAvailable(action, item)) {
        // Only a missing file explains the refusal; an error shown for something else stays.
        if (const std::optional<QString> message =
                ClipboardItem::missingFilesMessage(item.missingFileURLs()))
            m_viewModel.setPersistenceError(*message);
        return;
    }
    m_viewModel.setIsActionMenuPresented(false);
    switch (action) {
    case ClipboardItemAction::paste:
        return pasteSelectedItem(item, false);
    case ClipboardItemAction::pastePlainText:
        return pasteSelectedItem(item, true);
    case ClipboardItemAction::copy:
        closePicker(true);
        m_viewModel.copyClip(item, false, true);
        return;
    case ClipboardItemAction::preview:
        return m_viewModel.togglePreview();
    case ClipboardItemAction::edit:
        return m_viewModel.openEditor(item);
    case ClipboardItemAction::copyRecognizedText:
        return m_viewModel.copyRecognizedText(item);
    case ClipboardItemAction::addToQueue:
        return m_viewModel.enqueueClip(item);
    case ClipboardItemAction::transform:
        return m_viewModel.openTransformer(item);
    case ClipboardItemAction::convertToSnippet:
        return m_viewModel.openSnippetEditor(item);
    case ClipboardItemAction::togglePin:
        return m_viewModel.togglePin(item);
    case ClipboardItemAction::openURL:
        closePicker(true);
        return m_viewModel.openClipURL(item);
    case ClipboardItemAction::revealInFileManager:
        closePicker(true);
        return m_viewModel.revealClipFiles(item);
    case ClipboardItemAction::deleteItem:
        if (item.isPinned())
            return m_viewModel.setPendingPinnedDeletion(item);
        return m_viewModel.deleteClip(item);
    }
}

} // namespace pellora
