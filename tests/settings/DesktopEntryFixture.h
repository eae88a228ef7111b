#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pellora::settingstest {

// An applications folder of .desktop files written for one test: one whose Exec line would
// leave a marker file if anything ever ran it, one with a name far longer than any real one,
// one hidden from menus, and two ordinary ones.
class DesktopEntryFolder {
public:
    DesktopEntryFolder();

    QString folder() const { return m_dir.path() + QStringLiteral("/applications"); }
    QString pathOf(const QString &desktopFileId) const;
    // The file the harmful entry's Exec would create.
    QString harmfulMarker() const { return m_dir.path() + QStringLiteral("/ran"); }
    // A file that is no desktop entry at all.
    QString notAnApplication() const { return m_dir.path() + QStringLiteral("/notes.txt"); }
    // The long entry's name as written (longer than what is read).
    static QString hugeName();

    void write(const QString &desktopFileId, const QString &contents) const;

private:
    QTemporaryDir m_dir;
};

} // namespace pellora::settingstest
