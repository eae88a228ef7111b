#include "viewmodel/ExclusionList.h"

#include "platform/workspace/InstalledApplications.h"
#include "services/PelloraAnalytics.h"

#include <algorithm>

namespace pellora::ExclusionList {

bool contains(const QList<ExcludedApplication> &list, const QString &bundleIdentifier)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const ExcludedApplication &entry) {
        return entry.bundleIdentifier == bundleIdentifier;
    });
}

QList<ExcludedApplication> without(QList<ExcludedApplication> list,
                                   const QString &bundleIdentifier)
{
    list.removeIf([&](const ExcludedApplication &entry) {
        return entry.bundleIdentifier == bundleIdentifier;
    });
    return list;
}

std::optional<ExcludedApplication> applicationFromDesktopFile(const QString &desktopFilePath)
{
    const std::optional<InstalledApplication> application =
        InstalledApplications().readChosenFile(desktopFilePath);
    if (!application || application->desktopFileId.isEmpty())
        return std::nullopt;
    const DesktopEntry &entry = application->entry;
    return ExcludedApplication{.bundleIdentifier = application->desktopFileId,
                               .name =
                                   entry.localizedName.isEmpty() ? entry.name : entry.localizedName,
                               .applicationURLPath = application->path,
                               .isDefault = false};
}

QVariantMap changeParameters(const QString &action, qsizetype count)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("exclusion_count"), analyticsCountBucket(count)}};
}

} // namespace pellora::ExclusionList
