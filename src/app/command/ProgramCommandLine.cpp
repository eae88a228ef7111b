#include "app/command/ProgramCommandLine.h"

#include "automation/bus/IntentCommandLine.h"
#include "platform/foundation/ApplicationVersion.h"

#include <cstdio>

namespace pellora {

std::optional<QString> programInformationRequested(const QStringList &arguments)
{
    // Only as the first argument, as "--intent" is read: later words belong to other options.
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return programCommandLineTexts::usage;
    if (first == QLatin1String("--version"))
        return programCommandLineTexts::version.arg(runningApplicationVersion());
    return std::nullopt;
}

QString refusalOfArgument(const QString &argument)
{
    return (argument.startsWith(u'-') ? programCommandLineTexts::unknownOption
                                      : programCommandLineTexts::unexpectedArgument)
        .arg(argument);
}

QStringList launchArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

std::optional<int> runWithoutInterface(int argc, char **argv, void (*beforeRunning)())
{
    const QStringList arguments = launchArguments(argc, argv);
    const std::optional<QString> information = programInformationRequested(arguments);
    // The automation client talks to the running copy and starts no interface of its own.
    const bool automation = !information && IntentCommandLine::isRequested(argc, argv);
    if (!information && !automation)
        return std::nullopt;
    if (beforeRunning)
        beforeRunning();
    if (automation)
        return IntentCommandLine::run(argc, argv);
    std::fputs(information->toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace pellora
