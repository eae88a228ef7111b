#include "backup/PrivateCloudSyncTransport.h"

#include "backup/PrivateCloudSyncError.h"

namespace pellora {

void UnavailablePrivateCloudSyncTransport::prepareZone()
{
    if (!m_isProvisioned)
        throw PrivateCloudSyncError::provisioningUnavailable();
}

void UnavailablePrivateCloudSyncTransport::deleteZone()
{
    throw PrivateCloudSyncError::provisioningUnavailable();
}

} // namespace pellora
