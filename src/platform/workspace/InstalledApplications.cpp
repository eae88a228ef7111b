#include "platform/workspace/InstalledApplications.h"

#include "platform/workspace/DesktopFileId.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace pellora {

namespace {

using DesktopFileId::withoutSuffix;

template <typename Index> void insertFirst(Index &index, const QString &key, qsizetype position)
{
    if (!index.contains(key))
        index.insert(key, position);
}

template <typename Index> std::optional<qsizetype> find(const Index &index, const QString &key)
{
    const auto found = index.constFind(key);
    if (found == index.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

InstalledApplications::InstalledApplications(QStringList applicationFolders)
    : m_applicationFolders(std::move(applicationFolders))
{
}

const QList<InstalledApplication> &InstalledApplications::all()
{
    scanIfNeeded();
    return m_applications;
}

QList<InstalledApplication> InstalledApplications::forChooser()
{
    // The chooser opens seldom and should show what was installed meanwhile.
    refreshIfChanged();
    QList<InstalledApplication> shown;
    for (const InstalledApplication &application : all()) {
        if (!application.entry.noDisplay && !application.entry.localizedName.isEmpty())
            shown.append(application);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto &left, const auto &right) {
        return left.entry.localizedName.localeAwareCompare(right.entry.localizedName) < 0;
    });
    return shown;
}

std::optional<InstalledApplication> InstalledApplications::withDesktopFileId(const QString &id)
{
    scanIfNeeded();
    const QString wanted = withoutSuffix(id);
    if (std::optional<qsizetype> index = find(m_byId, wanted))
        return at(index);
    return at(find(m_byFoldedId, wanted.toCaseFolded()));
}

std::optional<InstalledApplication>
InstalledApplications::withStartupWmClass(const QString &windowClass)
{
    scanIfNeeded();
    if (windowClass.isEmpty())
        return std::nullopt;
    if (std::optional<qsizetype> index = find(m_byWindowClass, windowClass))
        return at(index);
    return at(find(m_byFoldedWindowClass, windowClass.toCaseFolded()));
}

bool InstalledApplications::refreshIfChanged()
{
    if (m_scanned && folderStamps() == m_stamps)
        return false;
    scan();
    return true;
}

std::optional<InstalledApplication> InstalledApplications::readChosenFile(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.fileName().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return std::nullopt;
    std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    if (!entry || entry->name.isEmpty())
        return std::nullopt;
    InstalledApplication application{withoutSuffix(info.fileName()), info.absoluteFilePath(),
                                     *entry};
    const QString canonical = info.canonicalFilePath();
    for (const QString &folder : m_applicationFolders) {
        const QDir dir(folder);
        const QString root = dir.canonicalPath();
        for (const QString &candidate : {info.absoluteFilePath(), canonical}) {
            if (!root.isEmpty() && candidate.startsWith(root + u'/')) {
                application.desktopFileId = DesktopFileId::ofFile(QDir(root), candidate);
                return application;
            }
            if (candidate.startsWith(dir.absolutePath() + u'/')) {
                application.desktopFileId = DesktopFileId::ofFile(dir, candidate);
                return application;
            }
        }
    }
    return application;
}

void InstalledApplications::scanIfNeeded()
{
    if (!m_scanned)
        scan();
}

void InstalledApplications::scan()
{
    m_scanned = true;
    m_stamps = folderStamps();
    m_applications.clear();
    m_byId.clear();
    m_byFoldedId.clear();
    m_byWindowClass.clear();
    m_byFoldedWindowClass.clear();

    QSet<QString> seen;
    QList<InstalledApplication> found;
    for (const QString &folder : std::as_const(m_applicationFolders)) {
        const QDir dir(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString id = DesktopFileId::ofFile(dir, path);
            // An earlier folder's entry of the same id (also a Hidden one) hides this one.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            if (entry && !entry->hidden)
                found.append({id, QFileInfo(path).absoluteFilePath(), std::move(*entry)});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto &left, const auto &right) {
        return left.desktopFileId < right.desktopFileId;
    });
    m_applications = std::move(found);
    for (qsizetype i = 0; i < m_applications.size(); ++i) {
        const InstalledApplication &application = m_applications.at(i);
        m_byId.insert(application.desktopFileId, i);
        insertFirst(m_byFoldedId, application.desktopFileId.toCaseFolded(), i);
        const QString &windowClass = application.entry.startupWmClass;
        if (!windowClass.isEmpty()) {
            insertFirst(m_byWindowClass, windowClass, i);
            insertFirst(m_byFoldedWindowClass, windowClass.toCaseFolded(), i);
        }
    }
}

QList<QDateTime> InstalledApplications::folderStamps() const
{
    QList<QDateTime> stamps;
    for (const QString &folder : m_applicationFolders)
        stamps.append(QFileInfo(folder).lastModified());
    return stamps;
}

std::optional<InstalledApplication> InstalledApplications::at(std::optional<qsizetype> index) const
{
    if (!index)
        return std::nullopt;
    return m_applications.at(*index);
}

} // namespace pellora
