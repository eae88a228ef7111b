#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// How this launch runs, decided once from the launch arguments and the environment.
struct RunModes {
    static inline const QString interfaceTestArgument = QStringLiteral("--ui-testing");
    static inline const QString hostedTestVariable = QStringLiteral("XCTestConfigurationFilePath");
    static inline const QString testRootVariable = QStringLiteral("PELLORA_UI_TEST_ROOT");
    static inline const QString testSuiteVariable = QStringLiteral("PELLORA_UI_TEST_SUITE");
    static inline const QString scenarioPrefix = QStringLiteral("--ui-test-scenario=");
    static inline const QString accessibilityModeArgument =
        QStringLiteral("--ui-test-accessibility-mode");
    static inline const QString openSettingsArgument = QStringLiteral("--ui-test-open-settings");
    static inline const QString openPickerArgument = QStringLiteral("--ui-test-open-picker");

    bool isInterfaceTestRun = false;
    bool isTestRun = false;
    // The text after "--ui-test-scenario=" in the first argument that begins so.
    std::optional<QString> scenario;
    // Test runs: the history folder, and whether it was made up for this run (then it is
    // removed at exit).
    QString testHistoryFolder;
    bool generatedTestHistoryFolder = false;
    // Test runs: the defaults suite's name, and whether it was made up for this run.
    QString testSuiteName;
    bool generatedTestSuiteName = false;

    static RunModes decide(const QStringList &arguments, const QProcessEnvironment &environment,
                           qint64 processIdentifier, const QString &temporaryFolder);
    // The first of the launch arguments (the program's name first, the toolkit's own options
    // already taken out) that this program does not read: none when it reads them all.
    static std::optional<QString> unreadArgument(const QStringList &arguments);

    bool isHostedUnitTestRun() const { return isTestRun && !isInterfaceTestRun; }
    bool isNormalRun() const { return !isTestRun; }
    // The fixed answer to every permission question of a test run.
    bool testPermissionAnswer() const { return scenario != QStringLiteral("copy-only"); }
    bool isOnboardingScenario() const { return scenario == QStringLiteral("onboarding"); }
};

} // namespace pellora
