#pragma once

#include "platform/workspace/Workspace.h"

#include <QHash>

namespace pellora {

// A workspace whose applications and icons a test sets up.
class InMemoryWorkspace : public Workspace {
public:
    // Installs an application: its location and, when given, the icon of that location.
    void installApplication(const QString &bundleIdentifier, const QString &path,
                            std::optional<QIcon> icon = std::nullopt);
    // Gives a file an icon (any path, also one of no application).
    void setIcon(const QString &path, const QIcon &icon);
    // Gives the application at this location a display name.
    void setApplicationName(const QString &path, const QString &name);

    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override;
    std::optional<QIcon> iconForFile(const QString &path) const override;
    std::optional<QString> applicationName(const QString &path) const override;

private:
    QHash<QString, QString> m_applications;
    QHash<QString, QIcon> m_icons;
    QHash<QString, QString> m_names;
};

} // namespace pellora
