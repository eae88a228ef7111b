#pragma once

#include <QIcon>
#include <QString>
#include <optional>

namespace pellora {

// The desktop's applications as the program sees them. An application is named by its
// bundle identifier, which on Linux is its desktop-file id ("org.keepassxc.KeePassXC"); its
// location is the path of its .desktop file.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The location of the application with this identifier; none when it is not installed.
    virtual std::optional<QString> applicationPath(const QString &bundleIdentifier) const = 0;

    // The icon of the file at this path (for a .desktop file, the application's icon); none
    // when there is no such file or it has no icon that can be found.
    virtual std::optional<QIcon> iconForFile(const QString &path) const = 0;

    // The display name of the application at this location (for a .desktop file, its Name in
    // the user's language); none when there is no such application or it names nothing.
    virtual std::optional<QString> applicationName(const QString &path) const
    {
        Q_UNUSED(path);
        return std::nullopt;
    }
};

} // namespace pellora
