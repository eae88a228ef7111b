#pragma once

#include "backup/PrivateCloudSyncTransport.h"

#include <memory>
#include <mutex>

namespace pellora {

// The one object the rest of the program talks to about private sync: it switches sync on
// (account check and zone save) and off, and deletes the cloud data. It keeps whether sync is
// on in memory only; the setting that remembers it belongs to the view model.
//
// Operations run one at a time (a second caller waits for the first) and block until the
// transport answers: call them from a worker thread. Any failure leaves isEnabled as it was.
class PrivateCloudSyncCoordinator {
public:
    // Without a transport the coordinator uses an unprovisioned
    // UnavailablePrivateCloudSyncTransport.
    explicit PrivateCloudSyncCoordinator(
        std::shared_ptr<PrivateCloudSyncTransport> transport = nullptr);

    const PrivateCloudSyncTransport &transport() const { return *m_transport; }
    // The transport's isProvisioned.
    bool isProvisioned() const { return m_transport->isProvisioned(); }
    bool isEnabled() const;

    // Enabling: provisioningUnavailable without a provisioned transport; otherwise the
    // transport's prepareZone (run again when sync is already on), then isEnabled becomes
    // true. Disabling never touches the transport and cannot fail.
    void setEnabled(bool enabled);
    // provisioningUnavailable without a provisioned transport; otherwise the transport's
    // deleteZone, then isEnabled becomes false.
    void deleteCloudData();

private:
    const std::shared_ptr<PrivateCloudSyncTransport> m_transport;
    mutable std::mutex m_operationLock; // held for a whole operation
    mutable std::mutex m_stateLock;     // held only to read or write m_isEnabled
    bool m_isEnabled = false;
};

} // namespace pellora
