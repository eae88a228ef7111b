#include "backup/CloudKitEntitlements.h"

#include "backup/CloudKitPrivateCloudSyncTransport.h"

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

CloudKitEntitlements CloudKitEntitlements::ofThisBuild()
{
    return {configuredList(PELLORA_ICLOUD_CONTAINER_IDENTIFIERS),
            configuredList(PELLORA_ICLOUD_SERVICES)};
}

bool hasCloudKitEntitlement(const CloudKitEntitlements &entitlements)
{
    return entitlements.containerIdentifiers.contains(
               CloudKitPrivateCloudSyncTransport::containerIdentifier()) &&
           (entitlements.services.contains(QStringLiteral("CloudKit")) ||
            entitlements.services.contains(QStringLiteral("*")));
}

bool hasCloudKitEntitlement()
{
    return hasCloudKitEntitlement(CloudKitEntitlements::ofThisBuild());
}

std::shared_ptr<PrivateCloudSyncTransport>
makeStartupPrivateCloudSyncTransport(const CloudKitEntitlements &entitlements,
                                     const PrivateCloudContainerOpener &openContainer)
{
    if (!hasCloudKitEntitlement(entitlements) || !openContainer)
        return nullptr;
    std::shared_ptr<PrivateCloudContainer> container =
        openContainer(CloudKitPrivateCloudSyncTransport::containerIdentifier());
    if (!container)
        return nullptr;
    return std::make_shared<CloudKitPrivateCloudSyncTransport>(std::move(container), true);
}

} // namespace pellora
