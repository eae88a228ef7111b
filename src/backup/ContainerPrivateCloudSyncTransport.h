#pragma once

#include "backup/PrivateCloudContainer.h"
#include "backup/PrivateCloudSyncTransport.h"

#include <QString>
#include <memory>

namespace pellora {

class PelloraNetworkActivityMonitor;

// The transport over a cloud container: checks the account, saves the private zone
// "PelloraPrivateSync" of the current user and deletes it. Every account check is reported to
// the network activity monitor first.
class ContainerPrivateCloudSyncTransport final : public PrivateCloudSyncTransport {
public:
    // The container the application is provisioned for.
    static QString containerIdentifier();
    // "PelloraPrivateSync", owned by the current user.
    static CloudRecordZoneID privateZoneID();

    // The monitor defaults to the process-wide one.
    ContainerPrivateCloudSyncTransport(std::shared_ptr<PrivateCloudContainer> container,
                                      bool isProvisioned = true,
                                      PelloraNetworkActivityMonitor *monitor = nullptr);

    bool isProvisioned() const override { return m_isProvisioned; }
    // Refuses when not provisioned; otherwise reports the network use, asks for the account
    // state (accountUnavailable with its reason unless available) and saves the zone.
    void prepareZone() override;
    // prepareZone, then removes the zone; a zone that is already gone counts as removed.
    void deleteZone() override;

    const PrivateCloudContainer &container() const { return *m_container; }

private:
    void saveZone();
    void removeZone();

    std::shared_ptr<PrivateCloudContainer> m_container;
    bool m_isProvisioned;
    PelloraNetworkActivityMonitor *m_monitor;
};

// The reason accountUnavailable carries for a non-available account state.
QString accountUnavailableReason(CloudAccountStatus status);

} // namespace pellora
