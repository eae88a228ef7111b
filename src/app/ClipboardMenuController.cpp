#include "app/ClipboardMenuController.h"

#include "app/FocusReturn.h"
#include "app/PelloraStatusIconRenderer.h"
#include "app/PickerPopover.h"
#include "app/PopoverPlacement.h"
#include "app/ShellHotKeys.h"
#include "app/StatusIconFeedback.h"
#include "app/StatusIconState.h"
#include "picker/PickerViewModelSeam.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/workspace/RunningApplications.h"
#include "app/RunningApplicationDestination.h"
#include "services/AppleScriptRunner.h"
#include "services/PelloraAnalytics.h"
#include "services/VoiceOverAnnouncements.h"
#include "viewmodel/ViewModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

namespace pellora {

namespace {

constexpr int errorAnnouncementPriority = 90;

StatusIconAppearance trayAppearance()
{
    StatusIconAppearance appearance;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        appearance.devicePixelRatio = screen->devicePixelRatio();
    return appearance;
}

} // namespace

ClipboardMenuController::ClipboardMenuController(ViewModel &viewModel,
                                                 AppleScriptRunner &scriptRunner,
                                                 Services services, bool registersHotKeys,
                                                 bool showsStatusItem, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_scriptRunner(scriptRunner)
    , m_services(std::move(services))
{
    if (showsStatusItem) {
        configureStatusButton();
        PickerPopover::Callbacks callbacks;
        QPointer<ClipboardMenuController> self(this);
        callbacks.onPaste = [self](const ClipboardItem &item) {
            if (self)
                self->pasteSelectedItem(item, false);
        };
        callbacks.onAction = [self](ClipboardItemAction action, const ClipboardItem &item) {
            if (self)
                self->performPickerAction(action, item);
        };
        callbacks.onDismiss = [self] {
            if (self)
                self->closePicker(true);
        };
        callbacks.onOpenSettings = [self] {
            if (self)
                self->openSettingsFromPicker();
        };
        callbacks.onQuit = m_services.quit;
        m_popover = new PickerPopover(m_viewModel, m_services.clock, std::move(callbacks));
        m_popover->setAttribute(Qt::WA_DeleteOnClose, false);
        m_feedback = std::make_unique<StatusIconFeedback>(
            m_services.scheduler,
            [this](const StatusIconFeedback::Frame &frame) {
                const PelloraStatusIconRenderer renderer;
                switch (frame.kind) {
                case StatusIconFeedback::Frame::Kind::trail:
                    return showStatusImage(renderer.trailFrame(frame.progress, trayAppearance()));
                case StatusIconFeedback::Frame::Kind::saved:
                    return showStatusImage(renderer.savedImage(trayAppearance()));
                case StatusIconFeedback::Frame::Kind::resting:
                    return refreshStatusIcon();
                }
            },
            [this](const QString &text, int priority) {
                announceForVoiceOver(text, priority, m_services.announcer);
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
        connect(&m_viewModel, &ViewModel::isPreviewPresentedChanged, this,
                &ClipboardMenuController::resizePopover);
        connect(&m_viewModel, &ViewModel::accessibilityModeEnabledChanged, this, [this] {
            resizePopover();
            if (m_viewModel.accessibilityModeEnabled())
                announceForVoiceOver(QStringLiteral("Accessibility Mode enabled"), 50,
                                     m_services.announcer);
        });
        refreshStatusIcon();
        m_statusItem->show();
    }
    if (registersHotKeys && m_services.hotKeys) {
        m_shellHotKeys = std::make_unique<ShellHotKeys>(
            *m_services.hotKeys, [this](quint32 id) { handleHotKey(id); });
        if (const std::optional<QString> failure =
                m_shellHotKeys->registerOpenPicker(m_viewModel.globalShortcut()))
            m_viewModel.setGlobalShortcutError(*failure);
    }
}

ClipboardMenuController::~ClipboardMenuController()
{
    if (m_shellHotKeys)
        m_shellHotKeys->releaseAll();
    delete m_popover;
}

void ClipboardMenuController::configureStatusButton()
{
    m_statusItem = new QSystemTrayIcon(this);
    m_statusItem->setToolTip(QStringLiteral("Pellora"));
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
    const ClipboardPrivacyStatus status = pickerViewModel::privacyStatus(m_viewModel, m_services.clock.now());
    const StatusIconState state = statusIconState(pickerViewModel::automaticPasteAvailability(m_viewModel),
                                                  status, pickerViewModel::privacyStatusText(status));
    showStatusImage(PelloraStatusIconRenderer().restingImage(state.badge, trayAppearance()));
    m_statusItem->setToolTip(state.tooltip);
}

void ClipboardMenuController::showStatusImage(const QImage &image)
{
    if (m_statusItem)
        m_statusItem->setIcon(QIcon(QPixmap::fromImage(image)));
}

void ClipboardMenuController::playCopyFeedback()
{
    if (m_feedback)
        m_feedback->play(m_viewModel.accessibilityModeEnabled(), false);
}

void ClipboardMenuController::resizePopover()
{
    if (m_popover)
        m_popover->resize(popoverContentSize(m_viewModel.accessibilityModeEnabled(),
                                             m_viewModel.isPreviewPresented()));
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
    m_viewModel.beginPickerSession(true);
    sendEvent(AnalyticsEvent::pickerSession, {{QStringLiteral("action"), QStringLiteral("opened")},
                                              {QStringLiteral("trigger"),
                                               QStringLiteral("status_item")}});
    showPicker();
}

void ClipboardMenuController::showFromAnotherInstance()
{
    if (m_isMenuPresented) {
        showPicker();
        return;
    }
    m_viewModel.beginPickerSession(true);
    showPicker();
}

void ClipboardMenuController::handleHotKey(quint32 id)
{
    if (id != ShellHotKeys::openPickerId && id != ShellHotKeys::swappedOpenPickerId)
        return;
    if (m_isMenuPresented) {
        closePicker(true);
        return;
    }
    m_viewModel.beginPickerSession(true);
    showPicker();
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
    if (!m_popover)
        return;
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
        m_popover->present(popoverOrigin(size, iconGeometry, pointer, available));
    }
    // The toolkit's own request can be refused as focus stealing when the picker was opened
    // by a hot key (no recent input event of ours): ask as a pager does, once it is mapped.
    m_services.scheduler.schedule(0.05, [self = QPointer(this)] {
        if (!self || !self->m_isMenuPresented || !self->m_popover->isVisible()
            || self->m_popover->isActiveWindow())
            return;
        RunningApplication own = self->m_services.applications.currentApplication();
        own.window = self->m_popover->winId();
        self->m_services.applications.activate(own);
    });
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
    cleanUpPickerSession();
    if (destination)
        reactivate(destination);
}

void ClipboardMenuController::reactivate(const PasteDestination &destination)
{
    if (auto activatable = std::dynamic_pointer_cast<ActivatablePasteDestination>(destination))
        activatable->activate();
}

void ClipboardMenuController::cleanUpPickerSession()
{
    m_isMenuPresented = false;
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
    PasteDestination destination = m_pasteSession.takeDestination();
    closePicker(false);
    m_isPasteInFlight = true;
    m_services.scheduler.schedule(0, [self = QPointer(this), destination, item, asPlainText] {
        if (self)
            self->returnFocusAndPaste(destination, item, asPlainText);
    });
}

void ClipboardMenuController::returnFocusAndPaste(PasteDestination destination,
                                                  ClipboardItem item, bool asPlainText)
{
    auto activatable = std::dynamic_pointer_cast<ActivatablePasteDestination>(destination);
    if (!activatable) {
        copyOnlyFallback(item, asPlainText);
        return finishPaste();
    }
    const qint64 ownProcess = m_services.applications.currentApplication().processIdentifier;
    FocusReturn::start(
        activatable, ownProcess, m_services.scheduler,
        [self = QPointer(this), activatable, item, asPlainText](bool focusReturned) {
            if (!self)
                return;
            if (!focusReturned) {
                self->copyOnlyFallback(item, asPlainText);
                return self->finishPaste();
            }
            if (self->m_services.choosePasteChord)
                self->m_services.choosePasteChord(activatable->pastesWithShift());
            self->m_viewModel.pasteClip(item, asPlainText, self->m_scriptRunner, [self] {
                if (self)
                    self->finishPaste();
            });
        });
}

void ClipboardMenuController::copyOnlyFallback(const ClipboardItem &item, bool asPlainText)
{
    m_viewModel.copyClip(item, asPlainText, false);
    m_scriptRunner.reportFailure(PasteSessionText::focusNotReturned);
    if (m_viewModel.accessibilityModeEnabled())
        announceForVoiceOver(PasteSessionText::focusNotReturned, errorAnnouncementPriority,
                             m_services.announcer);
}

void ClipboardMenuController::finishPaste()
{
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
    case ClipboardItemAction::revealInFinder:
        closePicker(true);
        return m_viewModel.revealClipFiles(item);
    case ClipboardItemAction::deleteItem:
        if (item.isPinned())
            return m_viewModel.setPendingPinnedDeletion(item);
        return m_viewModel.deleteClip(item);
    }
}

} // namespace pellora
