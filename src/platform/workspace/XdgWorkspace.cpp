#include "platform/workspace/XdgWorkspace.h"

#include "platform/workspace/ApplicationAliases.h"
#include "platform/workspace/DesktopEntry.h"
#include "platform/workspace/DesktopFileId.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>

namespace pellora {

namespace {

QStringList dataFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders.append(home);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders.append(dir);
    }
    return folders;
}

std::optional<QString> findDesktopFile(const QString &folder, const QString &id)
{
    // The common case first: the file lies directly in the folder.
    const QString direct = folder + u'/' + id + QStringLiteral(".desktop");
    if (QFileInfo(direct).isFile())
        return QFileInfo(direct).absoluteFilePath();
    if (!id.contains(u'-'))
        return std::nullopt;
    const QDir dir(folder);
    QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (DesktopFileId::ofFile(dir, path) == id)
            return QFileInfo(path).absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace

QStringList XdgWorkspace::defaultApplicationFolders()
{
    QStringList folders;
    for (const QString &data : dataFolders())
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

XdgWorkspace::XdgWorkspace(QStringList applicationFolders)
    : m_applicationFolders(std::move(applicationFolders))
{
}

std::optional<QString> XdgWorkspace::applicationPath(const QString &bundleIdentifier) const
{
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(u'/'))
        return std::nullopt;
    QStringList ids{bundleIdentifier};
    ids.append(ApplicationAliases::desktopFileIds(bundleIdentifier));
    // Earlier folders take precedence, as the XDG rules say.
    for (const QString &folder : m_applicationFolders) {
        for (const QString &id : std::as_const(ids)) {
            if (std::optional<QString> path = findDesktopFile(folder, id))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<QIcon> XdgWorkspace::iconForFile(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (info.isFile() &&
        info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
        if (!entry || entry->icon.isEmpty())
            return std::nullopt;
        return iconNamed(entry->icon);
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (std::optional<QIcon> icon = iconNamed(type.iconName()))
        return icon;
    return iconNamed(type.genericIconName());
}

std::optional<QString> XdgWorkspace::applicationName(const QString &path) const
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    if (!entry || entry->localizedName.isEmpty())
        return std::nullopt;
    return entry->localizedName;
}

std::optional<QIcon> XdgWorkspace::iconNamed(const QString &icon) const
{
    if (icon.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(icon)) {
        if (!QFileInfo(icon).isFile())
            return std::nullopt;
        return QIcon(icon);
    }
    if (QIcon::hasThemeIcon(icon))
        return QIcon::fromTheme(icon);
    // Applications that install only a picture under pixmaps, as many still do.
    for (const QString &folder : m_applicationFolders) {
        const QString pixmaps = QFileInfo(folder).dir().filePath(QStringLiteral("pixmaps"));
        for (const char *suffix : {".png", ".svg", ".xpm"}) {
            const QString candidate = pixmaps + u'/' + icon + QLatin1String(suffix);
            if (QFileInfo(candidate).isFile())
                return QIcon(candidate);
        }
    }
    return std::nullopt;
}

} // namespace pellora
