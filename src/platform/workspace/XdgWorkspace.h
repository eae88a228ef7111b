#pragma once

#include "platform/workspace/Workspace.h"

#include <QStringList>

namespace pellora {

// The Linux workspace: applications are the desktop entries of the XDG application folders,
// found by desktop-file id (the path below an applications folder with "/" turned into "-",
// without ".desktop"). Identifiers of the built-in exclusion list also find the Linux
// desktop entries of the same applications (ApplicationAliases).
class XdgWorkspace : public Workspace {
public:
    // $XDG_DATA_HOME/applications (default ~/.local/share/applications), then the
    // applications folder of each $XDG_DATA_DIRS entry (default /usr/local/share:/usr/share).
    static QStringList defaultApplicationFolders();

    explicit XdgWorkspace(QStringList applicationFolders = defaultApplicationFolders());

    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override;
    std::optional<QIcon> iconForFile(const QString &path) const override;
    std::optional<QString> applicationName(const QString &path) const override;

private:
    std::optional<QIcon> iconNamed(const QString &icon) const;

    QStringList m_applicationFolders;
};

} // namespace pellora
