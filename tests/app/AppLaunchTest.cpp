#include "app/AppDelegate.h"
#include "app/PopoverPlacement.h"
#include "app/RunModes.h"
#include "app/ToolkitOptions.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/pasteboard/InMemoryPasteboard.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pellora {
namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> variables)
{
    QProcessEnvironment result;
    for (const auto &[name, value] : variables)
        result.insert(name, value);
    return result;
}

TEST(RunModesTest, ArgumentsAndEnvironmentDecideTheRunMode)
{
    const RunModes normal = RunModes::decide({QStringLiteral("pellora")}, {}, 42, u"/tmp"_qs);
    EXPECT_TRUE(normal.isNormalRun());
    EXPECT_TRUE(normal.testHistoryFolder.isEmpty());

    const RunModes hosted = RunModes::decide(
        {QStringLiteral("pellora")},
        environment({{u"XCTestConfigurationFilePath"_qs, QString()}}), 42, u"/tmp"_qs);
    EXPECT_TRUE(hosted.isHostedUnitTestRun());
    EXPECT_TRUE(hosted.generatedTestHistoryFolder);
    EXPECT_TRUE(hosted.testHistoryFolder.startsWith(u"/tmp/Pellora-HostedTests-42-"_qs));
    EXPECT_EQ(hosted.testSuiteName, u"Pellora.HostedTests.42"_qs);
    // Two runs never share a made-up folder.
    const RunModes again = RunModes::decide(
        {}, environment({{u"XCTestConfigurationFilePath"_qs, u"x"_qs}}), 42, u"/tmp"_qs);
    EXPECT_NE(again.testHistoryFolder, hosted.testHistoryFolder);

    const RunModes ui = RunModes::decide(
        {u"pellora"_qs, u"--ui-testing"_qs, u"--ui-test-scenario=copy-only"_qs,
         u"--ui-test-scenario=onboarding"_qs},
        environment({{u"PELLORA_UI_TEST_ROOT"_qs, u"/tmp/root"_qs},
                     {u"PELLORA_UI_TEST_SUITE"_qs, u"Suite"_qs}}),
        42, u"/tmp"_qs);
    EXPECT_TRUE(ui.isInterfaceTestRun);
    EXPECT_TRUE(ui.isTestRun);
    EXPECT_EQ(ui.scenario, u"copy-only"_qs); // only the first counts
    EXPECT_FALSE(ui.testPermissionAnswer());
    EXPECT_EQ(ui.testHistoryFolder, u"/tmp/root"_qs);
    EXPECT_FALSE(ui.generatedTestHistoryFolder);
    EXPECT_EQ(ui.testSuiteName, u"Suite"_qs);

    const RunModes unknown =
        RunModes::decide({u"--ui-testing"_qs, u"--ui-test-scenario=whatever"_qs}, {}, 1, u"/t"_qs);
    EXPECT_TRUE(unknown.testPermissionAnswer());
    EXPECT_FALSE(unknown.isOnboardingScenario());
}

TEST(RunModesTest, EveryArgumentLeftByTheToolkitMustBeOneThisProgramReads)
{
    const struct {
        QStringList arguments;
        std::optional<QString> unread;
    } cases[] = {
        {{u"pellora"_qs}, std::nullopt},
        {{}, std::nullopt},
        {{u"pellora"_qs, u"--ui-testing"_qs, u"--ui-test-scenario=copy-only"_qs,
          u"--ui-test-accessibility-mode"_qs, u"--ui-test-open-settings"_qs,
          u"--ui-test-open-picker"_qs},
         std::nullopt},
        {{u"pellora"_qs, u"--bogus"_qs}, u"--bogus"_qs},
        {{u"pellora"_qs, u"--ui-testing"_qs, u"-x"_qs, u"--bogus"_qs}, u"-x"_qs},
        {{u"pellora"_qs, u"latest"_qs}, u"latest"_qs},
        {{u"pellora"_qs, QString()}, QString()},
        // Only the first word is the program's name.
        {{u"pellora"_qs, u"pellora"_qs}, u"pellora"_qs},
    };
    for (const auto &row : cases)
        EXPECT_EQ(RunModes::unreadArgument(row.arguments), row.unread)
            << row.arguments.join(u' ').toStdString();
}

TEST(RunModesTest, TheToolkitsOptionsAndTheirValuesAreTakenOutBeforeItStarts)
{
    const struct {
        QStringList arguments;
        QStringList left;
    } cases[] = {
        {{u"pellora"_qs, u"-platform"_qs, u"offscreen"_qs, u"--ui-testing"_qs},
         {u"pellora"_qs, u"--ui-testing"_qs}},
        // Two dashes read as one; the value is taken out with its option, whatever it says.
        {{u"pellora"_qs, u"--platform"_qs, u"--bogus"_qs, u"latest"_qs},
         {u"pellora"_qs, u"latest"_qs}},
        {{u"pellora"_qs, u"-style=Fusion"_qs, u"-reverse"_qs, u"-display"_qs, u":1"_qs,
          u"--stylesheet"_qs, u"a.qss"_qs, u"--bogus"_qs},
         {u"pellora"_qs, u"--bogus"_qs}},
        // An option that lacks its value is the toolkit's to judge.
        {{u"pellora"_qs, u"-platform"_qs}, {u"pellora"_qs}},
        // Only the exact names: the program's own options and anything else stay.
        {{u"pellora"_qs, u"-platforms"_qs, u"---platform"_qs, u"--ui-test-open-picker"_qs,
          u"platform"_qs},
         {u"pellora"_qs, u"-platforms"_qs, u"---platform"_qs, u"--ui-test-open-picker"_qs,
          u"platform"_qs}},
        {{}, {}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(withoutToolkitOptions(row.arguments), row.left)
            << row.arguments.join(u' ').toStdString();
}

struct DelegateFixture {
    ManualClock clock;
    InMemoryPasteboard pasteboard{QStringLiteral("delegate-test")};
    InMemoryDefaultsStore defaults;
    int singleInstanceChecks = 0;
    bool anotherCopyRuns = false;

    std::unique_ptr<AppDelegate> make(RunModes modes)
    {
        return std::make_unique<AppDelegate>(modes, pasteboard, clock, defaults, nullptr, [this] {
            ++singleInstanceChecks;
            return !anotherCopyRuns;
        });
    }
};

TEST(AppDelegateTest, PollReportsChangesAfterLaunchFoldedPerInterval)
{
    DelegateFixture f;
    f.pasteboard.setString(u"before launch"_qs, u"public.utf8-plain-text"_qs);
    auto delegate = f.make(RunModes{});
    QSignalSpy changes(delegate.get(), &AppDelegate::pasteboardDidChange);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(f.singleInstanceChecks, 1);
    f.clock.advance(0.2);
    EXPECT_EQ(changes.count(), 0) << "content already there at launch is not reported";

    f.pasteboard.setString(u"one"_qs, u"public.utf8-plain-text"_qs);
    f.pasteboard.setString(u"two"_qs, u"public.utf8-plain-text"_qs);
    f.clock.advance(0.049);
    f.clock.advance(0.001);
    EXPECT_EQ(changes.count(), 1) << "two copies within one interval give one report";

    // An immediate check reports at once and the next tick does not report it again.
    f.pasteboard.setString(u"three"_qs, u"public.utf8-plain-text"_qs);
    delegate->checkPasteboardNow();
    EXPECT_EQ(changes.count(), 2);
    f.clock.advance(0.1);
    EXPECT_EQ(changes.count(), 2);

    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->isPolling());
    f.pasteboard.setString(u"after"_qs, u"public.utf8-plain-text"_qs);
    f.clock.advance(0.2);
    EXPECT_EQ(changes.count(), 2);
}

TEST(AppDelegateTest, ChangesThePasteboardTellsOfAreLookedAtOnTheNextTurnNotTheNextPoll)
{
    DelegateFixture f;
    auto delegate = f.make(RunModes{});
    QSignalSpy changes(delegate.get(), &AppDelegate::pasteboardDidChange);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    f.pasteboard.copyStringFromOtherApplication(u"one"_qs);
    f.pasteboard.copyStringFromOtherApplication(u"two"_qs);
    EXPECT_EQ(changes.count(), 0) << "never from inside the pasteboard's own call";
    f.clock.advance(0);
    EXPECT_EQ(changes.count(), 1) << "both told changes are looked at once, before any poll";
    f.clock.advance(0.05);
    EXPECT_EQ(changes.count(), 1);

    delegate->applicationWillTerminate();
    f.pasteboard.copyStringFromOtherApplication(u"after"_qs);
    f.clock.advance(0.2);
    EXPECT_EQ(changes.count(), 1);
}

TEST(AppDelegateTest, SecondCopyEndsAndTestRunsDoNoLaunchWork)
{
    DelegateFixture f;
    f.anotherCopyRuns = true;
    auto duplicate = f.make(RunModes{});
    EXPECT_FALSE(duplicate->applicationDidFinishLaunching());
    EXPECT_FALSE(duplicate->isPolling());

    RunModes test;
    test.isTestRun = true;
    test.isInterfaceTestRun = true;
    f.singleInstanceChecks = 0;
    auto testRun = f.make(test);
    EXPECT_TRUE(testRun->applicationDidFinishLaunching());
    EXPECT_EQ(f.singleInstanceChecks, 0) << "test runs may run side by side";
    EXPECT_FALSE(testRun->isPolling());
}

TEST(PopoverPlacementTest, AnchoredAtTheTrayIconOrElseThePointerAndKeptOnScreen)
{
    EXPECT_EQ(popoverContentSize(false, false), QSize(400, 430));
    EXPECT_EQ(popoverContentSize(false, true), QSize(741, 430));
    EXPECT_EQ(popoverContentSize(true, false), QSize(480, 520));
    EXPECT_EQ(popoverContentSize(true, true), QSize(861, 520));

    const QRect screen(0, 0, 1920, 1080);
    const QSize size(400, 430);
    // Panel at the top: under the icon, centred on it.
    EXPECT_EQ(popoverOrigin(size, QRect(1000, 0, 24, 24), {}, screen), QPoint(811, 28));
    // Panel at the bottom: above the icon.
    EXPECT_EQ(popoverOrigin(size, QRect(1000, 1056, 24, 24), {}, screen), QPoint(811, 622));
    // An icon in the corner: kept inside the screen.
    EXPECT_EQ(popoverOrigin(size, QRect(1900, 0, 20, 20), {}, screen), QPoint(1520, 24));
    // No tray icon, or no geometry: at the pointer, kept inside the screen.
    EXPECT_EQ(popoverOrigin(size, std::nullopt, QPoint(300, 200), screen), QPoint(300, 200));
    EXPECT_EQ(popoverOrigin(size, QRect(), QPoint(1800, 1000), screen), QPoint(1520, 650));
    // Opening the preview at the right edge: the wider picker moves left to stay on screen.
    EXPECT_EQ(keptOnScreen(QPoint(1520, 24), QSize(741, 430), screen), QPoint(1179, 24));
    EXPECT_EQ(keptOnScreen(QPoint(300, 200), QSize(741, 430), screen), QPoint(300, 200));
}

} // namespace
} // namespace pellora
