#pragma once

#include "backup/PrivateCloudContainer.h"
#include "backup/PrivateCloudSyncTransport.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace pellora {

// The two entitlement values that allow private sync. A value that is missing or not a list
// of texts counts as an empty list.
struct SyncProvisioning {
    QStringList containerIdentifiers;
    QStringList services;

    // The values this build was configured with (PELLORA_SYNC_CONTAINER_IDENTIFIERS and
    // PELLORA_SYNC_SERVICES at configure time, comma-separated); both empty by default.
    static SyncProvisioning ofThisBuild();
};

// True when the containers include the application's container and the services include
// "PrivateSync" or "*".
bool hasSyncProvisioning(const SyncProvisioning &entitlements);
// hasSyncProvisioning of this build's values: false unless the build was configured so.
bool hasSyncProvisioning();

// Opens the cloud container with the given identifier; none when the platform has none.
using PrivateCloudContainerOpener =
    std::function<std::shared_ptr<PrivateCloudContainer>(const QString &identifier)>;

// The transport the application starts with: a provisioned ContainerPrivateCloudSyncTransport
// on the application's container when the build is entitled and the opener gives that
// container; otherwise none (the coordinator then refuses every operation). Linux has no
// container to open, so its builds always get none.
std::shared_ptr<PrivateCloudSyncTransport> makeStartupPrivateCloudSyncTransport(
    const SyncProvisioning &entitlements = SyncProvisioning::ofThisBuild(),
    const PrivateCloudContainerOpener &openContainer = {});

} // namespace pellora
