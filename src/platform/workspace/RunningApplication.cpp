#include "platform/workspace/RunningApplication.h"

#include "platform/workspace/ApplicationAliases.h"
#include "platform/workspace/DesktopFileId.h"

namespace pellora {

using DesktopFileId::withoutSuffix;

std::optional<QString> RunningApplication::exclusionIdentifier() const
{
    QStringList names{bundleIdentifier};
    names.append(linuxNames);
    return ApplicationAliases::bundleIdentifierFor(names);
}

bool RunningApplication::isNamedBy(const QString &identifier) const
{
    const QString wanted = withoutSuffix(identifier.trimmed());
    if (wanted.isEmpty())
        return false;
    if (bundleIdentifier == wanted)
        return true;
    for (const QString &name : linuxNames) {
        if (withoutSuffix(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    const std::optional<QString> alias = exclusionIdentifier();
    return alias && alias->compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace pellora
