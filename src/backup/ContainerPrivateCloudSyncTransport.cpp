#include "backup/ContainerPrivateCloudSyncTransport.h"

#include "backup/CloudCompletionWaiter.h"
#include "backup/PrivateCloudSyncError.h"
#include "services/PelloraNetworkActivityMonitor.h"

#include <utility>

namespace pellora {

namespace {

// The reasons of accountUnavailable, in one place.
struct AccountReasonTexts {
    QString couldNotDetermine = QStringLiteral("the cloud account status could not be determined");
    QString restricted = QStringLiteral("this cloud account is restricted");
    QString noAccount = QStringLiteral("sign in to the cloud account first");
    QString temporarilyUnavailable = QStringLiteral("the cloud service is temporarily unavailable");
    QString unknown = QStringLiteral("the cloud account status is unknown");
};

const AccountReasonTexts &reasons()
{
    static const AccountReasonTexts table;
    return table;
}

} // namespace

QString accountUnavailableReason(CloudAccountStatus status)
{
    switch (status) {
    case CloudAccountStatus::couldNotDetermine:
        return reasons().couldNotDetermine;
    case CloudAccountStatus::restricted:
        return reasons().restricted;
    case CloudAccountStatus::noAccount:
        return reasons().noAccount;
    case CloudAccountStatus::temporarilyUnavailable:
        return reasons().temporarilyUnavailable;
    case CloudAccountStatus::available:
        break;
    }
    return reasons().unknown;
}

QString ContainerPrivateCloudSyncTransport::containerIdentifier()
{
    return QStringLiteral("qen.pellora.sync");
}

CloudRecordZoneID ContainerPrivateCloudSyncTransport::privateZoneID()
{
    // The owner name the service gives the current user.
    return {QStringLiteral("PelloraPrivateSync"), QStringLiteral("__defaultOwner__")};
}

ContainerPrivateCloudSyncTransport::ContainerPrivateCloudSyncTransport(
    std::shared_ptr<PrivateCloudContainer> container, bool isProvisioned,
    PelloraNetworkActivityMonitor *monitor)
    : m_container(std::move(container))
    , m_isProvisioned(isProvisioned)
    , m_monitor(monitor ? monitor : &PelloraNetworkActivityMonitor::shared())
{
}

void ContainerPrivateCloudSyncTransport::prepareZone()
{
    if (!m_isProvisioned)
        throw PrivateCloudSyncError::provisioningUnavailable();
    m_monitor->reportNetworkActivity(PelloraNetworkSurface::privateCloudSync);
    CloudCompletionWaiter<CloudAccountStatus> waiter;
    m_container->accountStatus(waiter.completion());
    const CloudAccountStatus status = waiter.wait();
    if (status != CloudAccountStatus::available)
        throw PrivateCloudSyncError::accountUnavailable(accountUnavailableReason(status));
    saveZone();
}

void ContainerPrivateCloudSyncTransport::deleteZone()
{
    prepareZone();
    removeZone();
}

void ContainerPrivateCloudSyncTransport::saveZone()
{
    CloudCompletionWaiter<CloudRecordZoneID> waiter;
    m_container->saveZone(privateZoneID(), waiter.completion());
    waiter.wait();
}

void ContainerPrivateCloudSyncTransport::removeZone()
{
    CloudCompletionWaiter<CloudRecordZoneID> waiter;
    m_container->deleteZone(privateZoneID(), waiter.completion());
    try {
        waiter.wait();
    } catch (const CloudContainerError &error) {
        if (error.code() != CloudContainerError::zoneNotFoundCode)
            throw;
    }
}

} // namespace pellora
