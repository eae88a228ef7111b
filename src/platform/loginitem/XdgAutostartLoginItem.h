#pragma once

#include "platform/loginitem/LoginItem.h"

#include <QByteArray>
#include <QStringList>

namespace pellora {

class FileSystem;

// The login item of XDG desktops: a desktop entry in the autostart folder
// ($XDG_CONFIG_HOME/autostart/qen.pellora.desktop) that starts the program's executable.
// The file is written atomically with mode 0600, its folders 0700.
class XdgAutostartLoginItem final : public LoginItem {
public:
    static constexpr const char *fileName = "qen.pellora.desktop";

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or relative.
    static QString defaultAutostartFolder();

    XdgAutostartLoginItem(FileSystem &fileSystem, QString executablePath,
                          QString autostartFolder = defaultAutostartFolder());

    QString filePath() const;

    // Enabled while the file is there, not switched off (Hidden=true, or the GNOME autostart
    // switch off) and still starts this executable: an entry left behind by a moved or
    // older copy counts as not registered, so switching the item on writes a working one.
    LoginItemStatus status() const override;
    void registerItem() override;
    void unregisterItem() override;

    // The autostart entry's text for this executable.
    QByteArray entryContents() const;

private:
    FileSystem &m_fileSystem;
    QString m_executablePath;
    QString m_autostartFolder;
};

// The program the login item starts: the installed copy (installedProgram, where
// `cmake --install` puts it) when an executable is there, so that a copy started from a build
// folder does not tie every login to that folder; else the running program.
QString programToStartAtLogin(const QString &runningProgram, const QString &installedProgram);

// The Exec value of a desktop entry that runs the program with these arguments, quoted and
// escaped by the Desktop Entry rules so that any path (spaces, "%", quotes, backslashes,
// "$") reaches the program unchanged. Ready to follow "Exec=" in the file. A program path
// with "%" is started through /usr/bin/env (GLib's launchers would not find it otherwise).
QString desktopEntryExecValue(const QStringList &arguments);

} // namespace pellora
