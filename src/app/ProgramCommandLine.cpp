#include "app/ProgramCommandLine.h"

#include "platform/updater/UpdateFeed.h"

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

} // namespace pellora
