#include "platform/workspace/InMemoryWorkspace.h"

namespace pellora {

void InMemoryWorkspace::installApplication(const QString &bundleIdentifier, const QString &path,
                                           std::optional<QIcon> icon)
{
    m_applications.insert(bundleIdentifier, path);
    if (icon)
        m_icons.insert(path, *icon);
}

void InMemoryWorkspace::setIcon(const QString &path, const QIcon &icon)
{
    m_icons.insert(path, icon);
}

void InMemoryWorkspace::setApplicationName(const QString &path, const QString &name)
{
    m_names.insert(path, name);
}

std::optional<QString> InMemoryWorkspace::applicationName(const QString &path) const
{
    const auto found = m_names.constFind(path);
    if (found == m_names.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> InMemoryWorkspace::applicationPath(const QString &bundleIdentifier) const
{
    const auto found = m_applications.constFind(bundleIdentifier);
    if (found == m_applications.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QIcon> InMemoryWorkspace::iconForFile(const QString &path) const
{
    const auto found = m_icons.constFind(path);
    if (found == m_icons.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace pellora
