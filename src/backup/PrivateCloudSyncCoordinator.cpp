#include "backup/PrivateCloudSyncCoordinator.h"

#include "backup/PrivateCloudSyncError.h"

#include <utility>

namespace pellora {

PrivateCloudSyncCoordinator::PrivateCloudSyncCoordinator(
    std::shared_ptr<PrivateCloudSyncTransport> transport)
    : m_transport(transport ? std::move(transport)
                            : std::make_shared<UnavailablePrivateCloudSyncTransport>(false))
{
}

bool PrivateCloudSyncCoordinator::isEnabled() const
{
    const std::lock_guard lock(m_stateLock);
    return m_isEnabled;
}

void PrivateCloudSyncCoordinator::setEnabled(bool enabled)
{
    const std::lock_guard operation(m_operationLock);
    if (enabled) {
        if (!m_transport->isProvisioned())
            throw PrivateCloudSyncError::provisioningUnavailable();
        m_transport->prepareZone();
    }
    const std::lock_guard lock(m_stateLock);
    m_isEnabled = enabled;
}

void PrivateCloudSyncCoordinator::deleteCloudData()
{
    const std::lock_guard operation(m_operationLock);
    if (!m_transport->isProvisioned())
        throw PrivateCloudSyncError::provisioningUnavailable();
    m_transport->deleteZone();
    const std::lock_guard lock(m_stateLock);
    m_isEnabled = false;
}

} // namespace pellora
