#include "app/command/ApplicationStart.h"

#include "app/command/ProgramCommandLine.h"
#include "app/command/ProgramFiles.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pellora {

namespace {

// This program's own file, links resolved: the application is found beside the real command,
// wherever a link to it was run from.
QString ownPath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace

int startApplication(char **argv)
{
    const QString command = ownPath();
    const std::optional<QString> application = ProgramFiles::applicationOf(command);
    if (application)
        ::execv(QFile::encodeName(*application).constData(), argv);
    const int reason = application ? errno : ENOENT;
    // Where it was looked for, when it is nowhere.
    const QString shown =
        application.value_or(command.isEmpty() ? ProgramFiles::applicationName
                                               : ProgramFiles::installedApplicationOf(command));
    std::fputs(programCommandLineTexts::cannotStartApplication
                   .arg(shown, QString::fromLocal8Bit(std::strerror(reason)))
                   .toLocal8Bit()
                   .constData(),
               stderr);
    return reason == ENOENT ? 127 : 126;
}

} // namespace pellora
