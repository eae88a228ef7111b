#include "services/AppUpdateController.h"

#include "platform/updater/FeedUpdater.h"
#include "services/AppUpdateHost.h"
#include "services/AppUpdateTexts.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"

namespace pellora {

namespace texts = appUpdateTexts;

AppUpdateController::AppUpdateController(bool allowsUpdateChecks, UpdateFeedConfiguration feed,
                                         UpdaterFactory makeUpdater, Services services,
                                         QObject *parent)
    : QObject(parent)
    , m_allowsUpdateChecks(allowsUpdateChecks)
    , m_feed(std::move(feed))
    , m_makeUpdater(std::move(makeUpdater))
    , m_services(services)
{
    if (m_allowsUpdateChecks) {
        m_launchCheck = m_services.scheduler.schedule(launchCheckDelaySeconds, [this] {
            m_launchCheck.reset();
            startBackgroundUpdateCheck();
        });
    }
}

AppUpdateController::~AppUpdateController()
{
    // Scheduled work must not outlive the controller it would call.
    if (m_launchCheck)
        m_services.scheduler.cancel(*m_launchCheck);
    if (m_pendingUserInitiatedUpdateTask)
        m_services.scheduler.cancel(*m_pendingUserInitiatedUpdateTask);
}

AppUpdateController::UpdaterFactory
AppUpdateController::feedUpdaterFactory(UpdateFeedConfiguration feed,
                                        UpdateFeedTransport &transport,
                                        UpdateUserDriver &userDriver, UrlOpener &urlOpener)
{
    return [feed, &transport, &userDriver,
            &urlOpener](UpdaterDelegate &delegate, UpdateUserDriverDelegate &userDriverDelegate) {
        return std::make_unique<FeedUpdater>(feed, runningApplicationVersion(),
                                             FeedUpdater::Parts{transport, userDriver, urlOpener},
                                             delegate, userDriverDelegate);
    };
}

Updater &AppUpdateController::updaterController()
{
    if (!m_updaterController)
        m_updaterController = m_makeUpdater(*this, *this);
    return *m_updaterController;
}

// ---------------------------------------------------------------------------------------------
// Checks

void AppUpdateController::startBackgroundUpdateCheck()
{
    if (!m_allowsUpdateChecks || !isUpdateFeedConfigured())
        return;
    if (!updaterController().canCheckForUpdates()) {
        // A busy updater is left alone, whatever is known: turning a silent check into the
        // user-visible one would bring up windows nobody asked for.
        return;
    }
    setStatus(UpdateStatus::checking());
    sendUpdateAction(QStringLiteral("background_check"));
    m_services.monitor.reportNetworkActivity(PelloraNetworkSurface::updateCheck);
    updaterController().checkForUpdateInformation();
}

void AppUpdateController::startUserUpdateCheck()
{
    if (!m_allowsUpdateChecks)
        return;
    sendUpdateAction(QStringLiteral("user_check"));
    if (!isUpdateFeedConfigured()) {
        showFeedNotConfiguredAlert();
        return;
    }
    m_services.host.activateIgnoringOtherApps();
    clearBadge();
    setPreparing(true);

    if (updaterController().canCheckForUpdates()) {
        startUserVisibleCheck();
    } else if (m_status.kind() == UpdateStatus::Kind::available) {
        m_pendingUserInitiatedUpdate = true;
        m_pendingUserInitiatedUpdateAttempts = 0;
        schedulePendingUpdateCheck();
    } else {
        setPreparing(false);
        setStatus(UpdateStatus::failed(texts::updaterBusy.toString()));
    }
}

bool AppUpdateController::canStartUpdateCheck()
{
    if (!m_allowsUpdateChecks || !isUpdateFeedConfigured() || m_isPreparingUserInitiatedUpdate)
        return false;
    if (m_status.kind() == UpdateStatus::Kind::available)
        return true;
    return updaterController().canCheckForUpdates();
}

void AppUpdateController::showFeedNotConfiguredAlert()
{
    m_services.host.showInformationalAlert(texts::feedNotConfiguredMessage.toString(),
                                           texts::feedNotConfiguredInformative.toString(),
                                           texts::feedNotConfiguredButton.toString());
}

void AppUpdateController::schedulePendingUpdateCheck()
{
    if (m_pendingUserInitiatedUpdateTask)
        m_services.scheduler.cancel(*m_pendingUserInitiatedUpdateTask);
    m_pendingUserInitiatedUpdateTask = m_services.scheduler.schedule(retryDelaySeconds, [this] {
        m_pendingUserInitiatedUpdateTask.reset();
        retryPendingUserUpdateCheck();
    });
}

void AppUpdateController::retryPendingUserUpdateCheck()
{
    if (!m_pendingUserInitiatedUpdate)
        return;
    if (updaterController().canCheckForUpdates()) {
        m_services.host.activateIgnoringOtherApps();
        clearBadge();
        setPreparing(true);
        startUserVisibleCheck();
        return;
    }
    ++m_pendingUserInitiatedUpdateAttempts;
    if (m_pendingUserInitiatedUpdateAttempts < maximumRetryAttempts) {
        schedulePendingUpdateCheck();
        return;
    }
    endPendingRetries();
    setPreparing(false);
    setStatus(UpdateStatus::failed(texts::retriesExhausted.toString()));
}

void AppUpdateController::startUserVisibleCheck()
{
    endPendingRetries();
    m_services.monitor.reportNetworkActivity(PelloraNetworkSurface::updateCheck);
    updaterController().checkForUpdates();
}

void AppUpdateController::endPendingRetries()
{
    m_pendingUserInitiatedUpdate = false;
    m_pendingUserInitiatedUpdateAttempts = 0;
    if (m_pendingUserInitiatedUpdateTask) {
        m_services.scheduler.cancel(*m_pendingUserInitiatedUpdateTask);
        m_pendingUserInitiatedUpdateTask.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// The updater's callbacks

void AppUpdateController::updaterDidFindValidUpdate(const AvailableUpdate &update)
{
    setStatus(UpdateStatus::available(update.displayVersion));
    sendUpdateAction(QStringLiteral("check_completed"), QStringLiteral("update_available"));
    notifyAvailableUpdate(update.displayVersion);
}

void AppUpdateController::notifyAvailableUpdate(const QString &version)
{
    if (m_notifiedVersion == version)
        return;
    m_notifiedVersion = version;
    m_services.host.setBadgeLabel(QStringLiteral("1"));
    if (!m_services.host.isApplicationActive())
        m_services.host.requestInformationalAttention();
}

void AppUpdateController::updaterDidNotFindUpdate()
{
    setStatus(UpdateStatus::upToDate());
    sendUpdateAction(QStringLiteral("check_completed"), QStringLiteral("up_to_date"));
    clearBadge();
}

void AppUpdateController::updaterDidFinishUpdateCycle(const std::optional<UpdaterError> &error)
{
    if (!error) {
        if (m_pendingUserInitiatedUpdate)
            retryPendingUserUpdateCheck();
        else
            setPreparing(false);
        return;
    }
    if (error->code() == noUpdateErrorCode) {
        setStatus(UpdateStatus::upToDate());
        clearBadge();
        endPendingRetries();
        setPreparing(false);
        return;
    }
    endPendingRetries();
    setPreparing(false);
    setStatus(UpdateStatus::failed(error->errorDescription()));
    sendUpdateAction(QStringLiteral("check_completed"), QStringLiteral("failed"));
}

void AppUpdateController::userDriverWillShowModalAlert()
{
    m_services.host.activateIgnoringOtherApps();
}

void AppUpdateController::userDriverDidShowModalAlert()
{
    endUpdatePreparation();
}

void AppUpdateController::userDriverWillHandleShowingUpdate(const AvailableUpdate &,
                                                            const UpdateUserState &)
{
    m_services.host.activateIgnoringOtherApps();
    setPreparing(false);
}

void AppUpdateController::userDriverDidReceiveUserAttention(const AvailableUpdate &)
{
    setPreparing(false);
}

void AppUpdateController::userDriverWillFinishUpdateSession()
{
    endUpdatePreparation();
}

// ---------------------------------------------------------------------------------------------
// Texts

namespace {

struct StatusTexts {
    AppUpdateController::UpdateStatus::Kind kind;
    QStringView title;
    QStringView detail; // empty where the detail depends on the status's text
};

constexpr StatusTexts statusTexts[] = {
    {AppUpdateController::UpdateStatus::Kind::available, texts::updateAvailableTitle, {}},
    {AppUpdateController::UpdateStatus::Kind::failed, texts::failedTitle, {}},
    {AppUpdateController::UpdateStatus::Kind::idle, texts::idleTitle, texts::idleDetail},
    {AppUpdateController::UpdateStatus::Kind::checking, texts::checkingTitle,
     texts::checkingDetail},
    {AppUpdateController::UpdateStatus::Kind::upToDate, texts::upToDateTitle,
     texts::upToDateDetail},
};

const StatusTexts &statusTextsFor(AppUpdateController::UpdateStatus::Kind kind)
{
    for (const StatusTexts &entry : statusTexts) {
        if (entry.kind == kind)
            return entry;
    }
    return statusTexts[2]; // unreachable: every kind has an entry
}

} // namespace

bool AppUpdateController::showsFeedNotConfigured() const
{
    return m_status.kind() == UpdateStatus::Kind::idle && !isUpdateFeedConfigured();
}

QString AppUpdateController::statusTitle() const
{
    if (showsFeedNotConfigured())
        return texts::notConfiguredTitle.toString();
    return statusTextsFor(m_status.kind()).title.toString();
}

QString AppUpdateController::statusDetail() const
{
    switch (m_status.kind()) {
    case UpdateStatus::Kind::available:
        if (m_isPreparingUserInitiatedUpdate)
            return texts::preparingDetailBefore.toString() + m_status.text() +
                   texts::preparingDetailAfter.toString();
        return texts::availableDetailBefore.toString() + m_status.text() +
               texts::availableDetailAfter.toString();
    case UpdateStatus::Kind::failed:
        return m_status.text();
    case UpdateStatus::Kind::idle:
        if (showsFeedNotConfigured())
            return texts::notConfiguredDetail.toString();
        [[fallthrough]];
    default:
        return statusTextsFor(m_status.kind()).detail.toString();
    }
}

QString AppUpdateController::checkButtonTitle() const
{
    if (m_status.kind() == UpdateStatus::Kind::checking)
        return texts::checkingButton.toString();
    if (m_isPreparingUserInitiatedUpdate)
        return texts::preparingButton.toString();
    return texts::checkButton.toString();
}

// ---------------------------------------------------------------------------------------------
// Small steps

void AppUpdateController::clearBadge()
{
    m_services.host.setBadgeLabel(QString());
}

void AppUpdateController::sendUpdateAction(const QString &action, const QString &result)
{
    AnalyticsParameters parameters{{QStringLiteral("action"), action}};
    if (!result.isEmpty())
        parameters.insert(QStringLiteral("result"), result);
    m_services.analytics.logAnalyticsEvent(AnalyticsEvent::updateAction, parameters);
}

void AppUpdateController::setStatus(UpdateStatus status)
{
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void AppUpdateController::setPreparing(bool preparing)
{
    m_isPreparingUserInitiatedUpdate = preparing;
    Q_EMIT isPreparingUserInitiatedUpdateChanged();
}

} // namespace pellora
