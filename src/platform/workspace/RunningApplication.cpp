#include "platform/workspace/RunningApplication.h"

#include "platform/workspace/ApplicationAliases.h"

namespace pellora {

namespace {

QString withoutDesktopSuffix(const QString &name)
{
    static const QString suffix = QStringLiteral(".desktop");
    return name.endsWith(suffix, Qt::CaseInsensitive) ? name.chopped(suffix.size()) : name;
}

} // namespace

std::optional<QString> RunningApplication::exclusionIdentifier() const
{
    QStringList names{bundleIdentifier};
    names.append(linuxNames);
    return ApplicationAliases::bundleIdentifierFor(names);
}

bool RunningApplication::isNamedBy(const QString &identifier) const
{
    const QString wanted = withoutDesktopSuffix(identifier.trimmed());
    if (wanted.isEmpty())
        return false;
    if (bundleIdentifier == wanted)
        return true;
    for (const QString &name : linuxNames) {
        if (withoutDesktopSuffix(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    const std::optional<QString> alias = exclusionIdentifier();
    return alias && alias->compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace pellora
