// What the Privacy and Features panes show for each state, as tables.
#include "settings/PrivacySettingsPresentation.h"
#include "picker/AppPalette.h"
#include "settings/FeatureSettingsPresentation.h"
#include "settings/PrivacySettingsOperations.h"
#include "viewmodel/ViewModelFixture.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Case = ClipboardPrivacyStatus::Case;

TEST(PrivacySettingsPresentation, EachStatusHasItsColourSymbolAndResumeState)
{
    struct Row {
        Case status;
        const NamedColor *color;
        const char *symbol;
        bool resumes;
    };
    const Row rows[] = {
        {Case::active, &AppPalette::success(), "checkmark.shield.fill", false},
        {Case::monitoringDisabled, &AppPalette::warning(), "pause.circle.fill", true},
        {Case::pausedUntil, &AppPalette::warning(), "pause.circle.fill", true},
        {Case::pausedIndefinitely, &AppPalette::warning(), "pause.circle.fill", true},
    };
    for (const Row &row : rows) {
        const PrivacyStatusAppearance appearance = privacyStatusAppearance(row.status);
        EXPECT_EQ(appearance.color, row.color) << int(row.status);
        EXPECT_EQ(appearance.symbolName, QString::fromLatin1(row.symbol)) << int(row.status);
        EXPECT_EQ(resumeIsEnabled(row.status), row.resumes) << int(row.status);
    }
}

TEST(PrivacySettingsPresentation, TheIgnoreButtonOffersToCancelWhileAnyDeadlineIsSet)
{
    EXPECT_EQ(ignoreNextCopyTitle(std::nullopt), u"Ignore Next Copy"_qs);
    // Even a deadline that has passed (the poll has not cleared it yet) reads as running.
    EXPECT_EQ(ignoreNextCopyTitle(Date::fromSecondsSinceReferenceDate(0)),
              u"Cancel Ignore Next Copy"_qs);
}

TEST(PrivacySettingsPresentation, MenusListTheirEntriesInOrder)
{
    QStringList pauses;
    for (const PauseMenuEntry &entry : pauseMenuEntries())
        pauses << entry.title + u':' + capturePauseChoiceRawValue(entry.choice);
    EXPECT_EQ(pauses, (QStringList{u"Pause for 15 Minutes:fifteenMinutes"_qs,
                                   u"Pause for One Hour:oneHour"_qs,
                                   u"Pause Indefinitely:indefinitely"_qs}));
    const QList<ClearHistoryMenuEntry> &clears = clearHistoryMenuEntries();
    ASSERT_EQ(clears.size(), 3);
    EXPECT_EQ(clears[0].range, HistoryClearRange::lastFiveMinutes);
    EXPECT_EQ(clears[1].range, HistoryClearRange::lastFifteenMinutes);
    EXPECT_EQ(clears[2].range, HistoryClearRange::lastSixtyMinutes);
    EXPECT_EQ(clears[2].title, u"Last 60 Minutes"_qs);
}

TEST(FeatureSettingsPresentation, TheSnippetWarningNeedsExpansionOnAndAMissingGrant)
{
    struct Row {
        bool enabled;
        bool trusted;
        bool canPost;
        bool warns;
    };
    const Row rows[] = {
        {true, true, true, false},  {true, true, false, true},    {true, false, true, true},
        {true, false, false, true}, {false, false, false, false}, {false, true, false, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(showsSnippetPermissionWarning(row.enabled, {row.trusted, row.canPost, false}),
                  row.warns)
            << row.enabled << row.trusted << row.canPost;
    }
}

class PrivacyStatusTest : public viewmodeltest::ViewModelTest {};

TEST_F(PrivacyStatusTest, MonitoringOffComesFirstThenAnEndlessPauseThenATimedOne)
{
    ViewModel &model = makeViewModel();
    const Date now = clock.now();
    const Date later = now.adding(60);
    struct Row {
        bool monitoring;
        bool indefinitely;
        std::optional<Date> until;
        std::optional<Date> ignoreDeadline;
        Case expected;
    };
    const Row rows[] = {
        {false, true, later, std::nullopt, Case::monitoringDisabled},
        {true, true, later, std::nullopt, Case::pausedIndefinitely},
        {true, false, later, std::nullopt, Case::pausedUntil},
        {true, false, now, std::nullopt, Case::active}, // the end has come: not after now
        {true, false, now.adding(-5), std::nullopt, Case::active},
        {true, false, std::nullopt, later, Case::active}, // ignoring the next copy is no pause
    };
    for (const Row &row : rows) {
        model.setIsMonitoringEnabled(row.monitoring);
        model.setIsPausedIndefinitely(row.indefinitely);
        model.setPauseUntil(row.until);
        model.setIgnoreNextCopyDeadline(row.ignoreDeadline);
        EXPECT_EQ(PrivacySettingsOperations::privacyStatus(model, now).statusCase(), row.expected)
            << row.monitoring << row.indefinitely;
    }
    model.setIsMonitoringEnabled(false);
    EXPECT_EQ(PrivacySettingsOperations::privacyStatusText(model, now),
              u"Clipboard monitoring is off"_qs);
    model.setIsMonitoringEnabled(true);
    model.setIsPausedIndefinitely(false);
    model.setPauseUntil(later);
    EXPECT_TRUE(
        PrivacySettingsOperations::privacyStatusText(model, now).startsWith(u"Paused until "_qs));
}

} // namespace
} // namespace pellora
