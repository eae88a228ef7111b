#include "picker/SourceApplicationIcons.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/workspace/ApplicationAliases.h"
#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace pellora {

SourceApplicationIcons::SourceApplicationIcons(InstalledApplications &installedApplications,
                                               const Workspace &workspace)
    : m_installedApplications(installedApplications)
    , m_workspace(workspace)
{
}

std::optional<QIcon> SourceApplicationIcons::icon(const ClipboardItem &item)
{
    const std::optional<QString> &reference = item.sourceApplicationIconReference();
    const std::optional<QString> &identifier = item.sourceApplicationBundleIdentifier();
    const QString key = reference.value_or(QString()) + u'\n' + identifier.value_or(QString());
    const auto known = m_icons.constFind(key);
    if (known != m_icons.constEnd())
        return *known;
    const std::optional<QIcon> found = lookUp(reference, identifier);
    m_icons.insert(key, found);
    return found;
}

std::optional<QPixmap> SourceApplicationIcons::pixmap(const ClipboardItem &item, QSize size,
                                                      qreal devicePixelRatio)
{
    const QString key = item.sourceApplicationIconReference().value_or(QString()) + u'\n' +
                        item.sourceApplicationBundleIdentifier().value_or(QString()) + u'\n' +
                        QString::number(size.width()) + u'x' + QString::number(size.height()) +
                        u'@' + QString::number(devicePixelRatio);
    const auto known = m_pixmaps.constFind(key);
    if (known != m_pixmaps.constEnd())
        return *known;
    std::optional<QPixmap> rendered;
    if (const std::optional<QIcon> found = icon(item)) {
        QPixmap pixmap(size * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        found->paint(&painter, QRect(QPoint(0, 0), size));
        painter.end();
        rendered = pixmap;
    }
    m_pixmaps.insert(key, rendered);
    return rendered;
}

void SourceApplicationIcons::clear()
{
    m_icons.clear();
    m_pixmaps.clear();
}

std::optional<QIcon> SourceApplicationIcons::lookUp(const std::optional<QString> &iconReference,
                                                    const std::optional<QString> &bundleIdentifier)
{
    if (iconReference) {
        if (std::optional<QIcon> found = iconOfReference(*iconReference))
            return found;
    }
    if (bundleIdentifier)
        return iconOfApplication(*bundleIdentifier);
    return std::nullopt;
}

std::optional<QIcon> SourceApplicationIcons::iconOfReference(const QString &iconReference)
{
    if (!QDir::isAbsolutePath(iconReference) ||
        !iconReference.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return std::nullopt;
    // Resolved first, so that neither ".." nor a symbolic link leads out of the folders.
    const QFileInfo info(iconReference);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return std::nullopt;
    for (const QString &folder : m_installedApplications.applicationFolders()) {
        const QString root = QDir(folder).canonicalPath();
        if (!root.isEmpty() && isPathInsideFolder(resolved, root))
            return m_workspace.iconForFile(resolved);
    }
    return std::nullopt;
}

std::optional<QIcon> SourceApplicationIcons::iconOfApplication(const QString &bundleIdentifier)
{
    QStringList ids{bundleIdentifier};
    ids.append(ApplicationAliases::desktopFileIds(bundleIdentifier));
    for (const QString &id : std::as_const(ids)) {
        if (id.isEmpty() || id.contains(u'/'))
            continue;
        if (const std::optional<InstalledApplication> application =
                m_installedApplications.withDesktopFileId(id)) {
            if (std::optional<QIcon> found = m_workspace.iconForFile(application->path))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace pellora
