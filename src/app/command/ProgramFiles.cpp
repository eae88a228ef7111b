#include "app/command/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

// PELLORA_APPLICATION_FOLDER_FROM_COMMAND and PELLORA_COMMAND_FOLDER_FROM_APPLICATION: the
// install folders relative to each other, from the build (src/app/command/CMakeLists.txt).

namespace pellora {

namespace {

QString installedFolderOf(const QString &ownPath, const QString &relativeFolder)
{
    return QDir::cleanPath(QFileInfo(ownPath).absolutePath() + u'/' + relativeFolder);
}

} // namespace

std::optional<QString> ProgramFiles::applicationOf(const QString &commandPath)
{
    return companion(commandPath, applicationName,
                     QStringLiteral(PELLORA_APPLICATION_FOLDER_FROM_COMMAND));
}

std::optional<QString> ProgramFiles::commandOf(const QString &applicationPath)
{
    return companion(applicationPath, commandName,
                     QStringLiteral(PELLORA_COMMAND_FOLDER_FROM_APPLICATION));
}

QString ProgramFiles::installedApplicationOf(const QString &commandPath)
{
    return installedFolderOf(commandPath, QStringLiteral(PELLORA_APPLICATION_FOLDER_FROM_COMMAND)) +
           u'/' + applicationName;
}

std::optional<QString> ProgramFiles::companion(const QString &ownPath, const QString &name,
                                               const QString &installedFolder)
{
    // Never a search from the current folder: a program found there could be anyone's.
    if (!QFileInfo(ownPath).isAbsolute())
        return std::nullopt;
    const QString ownFolder = QFileInfo(ownPath).absolutePath();
    for (const QString &folder : {ownFolder, installedFolderOf(ownPath, installedFolder)}) {
        const QFileInfo candidate(folder + u'/' + name);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace pellora
