#include "backup/SyncProvisioning.h"

#include "backup/ContainerPrivateCloudSyncTransport.h"

namespace pellora {

namespace {

QStringList configuredList(const char *commaSeparated)
{
    QStringList values;
    for (const QString &value : QString::fromUtf8(commaSeparated).split(u',', Qt::SkipEmptyParts))
        values.append(value.trimmed());
    values.removeAll(QString());
    return values;
}

} // namespace

SyncProvisioning SyncProvisioning::ofThisBuild()
{
    return {configuredList(PELLORA_SYNC_CONTAINER_IDENTIFIERS),
            configuredList(PELLORA_SYNC_SERVICES)};
}

bool hasSyncProvisioning(const SyncProvisioning &entitlements)
{
    return entitlements.containerIdentifiers.contains(
               ContainerPrivateCloudSyncTransport::containerIdentifier()) &&
           (entitlements.services.contains(QStringLiteral("PrivateSync")) ||
            entitlements.services.contains(QStringLiteral("*")));
}

bool hasSyncProvisioning()
{
    return hasSyncProvisioning(SyncProvisioning::ofThisBuild());
}

std::shared_ptr<PrivateCloudSyncTransport>
makeStartupPrivateCloudSyncTransport(const SyncProvisioning &entitlements,
                                     const PrivateCloudContainerOpener &openContainer)
{
    if (!hasSyncProvisioning(entitlements) || !openContainer)
        return nullptr;
    std::shared_ptr<PrivateCloudContainer> container =
        openContainer(ContainerPrivateCloudSyncTransport::containerIdentifier());
    if (!container)
        return nullptr;
    return std::make_shared<ContainerPrivateCloudSyncTransport>(std::move(container), true);
}

} // namespace pellora
