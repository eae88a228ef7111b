#include "DesktopEntryFixture.h"

#include <QDir>
#include <QFile>

namespace pellora::settingstest {

DesktopEntryFolder::DesktopEntryFolder()
{
    QDir().mkpath(folder());
    write(QStringLiteral("org.example.Editor"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Editor\nIcon=text-editor\n"
                         "Exec=editor %F\n"));
    write(QStringLiteral("org.example.Archiver"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Archiver\nExec=archiver\n"));
    write(QStringLiteral("org.example.Harmful"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Harmless Notes\n"
                         "Exec=sh -c 'touch %1'\nTryExec=sh\n")
              .arg(harmfulMarker()));
    write(QStringLiteral("org.example.Huge"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=huge\n")
              .arg(hugeName()));
    write(QStringLiteral("org.example.Helper"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n"));
    QFile notes(notAnApplication());
    notes.open(QIODevice::WriteOnly);
    notes.write("just notes\n");
}

QString DesktopEntryFolder::pathOf(const QString &desktopFileId) const
{
    return folder() + u'/' + desktopFileId + QStringLiteral(".desktop");
}

QString DesktopEntryFolder::hugeName()
{
    return QStringLiteral("Zz") + QString(20000, u'W');
}

void DesktopEntryFolder::write(const QString &desktopFileId, const QString &contents) const
{
    QFile file(pathOf(desktopFileId));
    file.open(QIODevice::WriteOnly);
    file.write(contents.toUtf8());
}

} // namespace pellora::settingstest
