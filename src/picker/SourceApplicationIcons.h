#pragma once

#include "model/ClipboardItem.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>

namespace pellora {

class InstalledApplications;
class Workspace;

// The icons of the applications items were copied from, looked up once and kept.
//
// An item's icon reference is untrusted: it may come from an imported backup. It is used only
// when it names a ".desktop" file lying inside one of the XDG application folders; that entry
// is then read as the workspace reads entries (a regular file, size-bounded, its Icon key
// only). Otherwise, and when that gives no icon, the icon is looked up by the item's
// application id among the installed applications. Main thread only.
class SourceApplicationIcons {
public:
    SourceApplicationIcons(InstalledApplications &installedApplications,
                           const Workspace &workspace);

    // The application's icon, or none: the row then draws the dashed application symbol.
    std::optional<QIcon> icon(const ClipboardItem &item);
    // The icon rendered at size for the screen's pixel ratio; none as for icon().
    std::optional<QPixmap> pixmap(const ClipboardItem &item, QSize size,
                                  qreal devicePixelRatio = 1.0);
    // Forgets every icon (after applications were installed or removed).
    void clear();

private:
    std::optional<QIcon> lookUp(const std::optional<QString> &iconReference,
                                const std::optional<QString> &bundleIdentifier);
    std::optional<QIcon> iconOfReference(const QString &iconReference);
    std::optional<QIcon> iconOfApplication(const QString &bundleIdentifier);

    InstalledApplications &m_installedApplications;
    const Workspace &m_workspace;
    QHash<QString, std::optional<QIcon>> m_icons;
    QHash<QString, std::optional<QPixmap>> m_pixmaps;
};

} // namespace pellora
