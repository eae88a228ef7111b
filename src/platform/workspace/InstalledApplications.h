#pragma once

#include "platform/workspace/DesktopEntry.h"
#include "platform/workspace/XdgWorkspace.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

namespace pellora {

// An application installed as a desktop entry.
struct InstalledApplication {
    // The path below its applications folder with "/" turned into "-", without ".desktop"
    // ("org.keepassxc.KeePassXC"); for a file outside every folder, its name without
    // ".desktop".
    QString desktopFileId;
    // The .desktop file: the application's location and icon reference.
    QString path;
    // Its Name, Icon and StartupWMClass (never its Exec).
    DesktopEntry entry;
};

// The desktop entries of the XDG application folders, read once and then kept: the first
// folder that holds an id wins, as the XDG rules say, and an entry marked Hidden deletes its
// id. Rescanned only when a folder changed.
class InstalledApplications {
public:
    explicit InstalledApplications(
        QStringList applicationFolders = XdgWorkspace::defaultApplicationFolders());

    const QStringList &applicationFolders() const { return m_applicationFolders; }

    // Every installed application, in desktop-file id order.
    const QList<InstalledApplication> &all();
    // What an application chooser offers: the entries meant for menus (not NoDisplay), by
    // localized name; the folders are looked at again first.
    QList<InstalledApplication> forChooser();
    // By desktop-file id (with or without ".desktop"): exact, else ignoring letter case.
    std::optional<InstalledApplication> withDesktopFileId(const QString &id);
    // By the window class its windows carry: exact, else ignoring letter case.
    std::optional<InstalledApplication> withStartupWmClass(const QString &windowClass);

    // Scans again when an applications folder appeared, disappeared or changed since the last
    // scan; true when it did.
    bool refreshIfChanged();

    // A .desktop file the user picked: read as untrusted text (bounded, a regular file only,
    // Name, Icon and StartupWMClass only), with its desktop-file id worked out from where it
    // lies. None when it is not a readable desktop entry or has no name at all.
    std::optional<InstalledApplication> readChosenFile(const QString &path) const;

private:
    void scanIfNeeded();
    void scan();
    QList<QDateTime> folderStamps() const;
    std::optional<InstalledApplication> at(std::optional<qsizetype> index) const;

    QStringList m_applicationFolders;
    bool m_scanned = false;
    QList<QDateTime> m_stamps;
    QList<InstalledApplication> m_applications;
    QHash<QString, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byFoldedId;
    QHash<QString, qsizetype> m_byWindowClass;
    QHash<QString, qsizetype> m_byFoldedWindowClass;
};

} // namespace pellora
