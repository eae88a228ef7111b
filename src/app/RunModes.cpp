#include "app/RunModes.h"

#include <QDir>
#include <QUuid>

namespace pellora {

RunModes RunModes::decide(const QStringList &arguments, const QProcessEnvironment &environment,
                          qint64 processIdentifier, const QString &temporaryFolder)
{
    RunModes modes;
    modes.isInterfaceTestRun = arguments.contains(interfaceTestArgument);
    modes.isTestRun = modes.isInterfaceTestRun || environment.contains(hostedTestVariable);
    if (!modes.isTestRun)
        return modes;

    for (const QString &argument : arguments) {
        if (argument.startsWith(scenarioPrefix)) {
            modes.scenario = argument.mid(scenarioPrefix.size());
            break;
        }
    }
    const QString pid = QString::number(processIdentifier);
    if (environment.contains(testRootVariable)) {
        modes.testHistoryFolder = environment.value(testRootVariable);
    } else {
        modes.testHistoryFolder = QDir(temporaryFolder).filePath(
            QStringLiteral("Pellora-HostedTests-%1-%2")
                .arg(pid, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        modes.generatedTestHistoryFolder = true;
    }
    if (environment.contains(testSuiteVariable)) {
        modes.testSuiteName = environment.value(testSuiteVariable);
    } else {
        modes.testSuiteName = QStringLiteral("Pellora.HostedTests.") + pid;
        modes.generatedTestSuiteName = true;
    }
    return modes;
}

std::optional<QString> RunModes::unreadArgument(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        const bool read = argument == interfaceTestArgument ||
                          argument == accessibilityModeArgument ||
                          argument == openSettingsArgument || argument == openPickerArgument ||
                          argument.startsWith(scenarioPrefix);
        if (!read)
            return argument;
    }
    return std::nullopt;
}

} // namespace pellora
