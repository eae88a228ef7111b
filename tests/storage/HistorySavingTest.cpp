// Which save each stage picks, and how the stages follow one another.
#include "storage/HistorySaving.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Stage = HistorySaving::Stage;
using Write = HistorySaving::Write;
using Change = HistorySaving::Change;

void advanceTo(HistorySaving &saving, Stage stage)
{
    if (stage != Stage::wholeOnly)
        saving.beginJournalling();
    if (stage == Stage::finished)
        saving.finish();
}

TEST(HistorySavingTest, JournalsOnlyEditsOnceJournallingBeganAndTheJournalAcceptsThem)
{
    struct Case {
        Stage stage;
        Change change;
        bool journalAccepts;
        Write expected;
    };
    const Case cases[] = {
        {Stage::wholeOnly, Change::edit, true, Write::whole},
        {Stage::wholeOnly, Change::replacement, true, Write::whole},
        {Stage::journalling, Change::edit, true, Write::journal},
        // No manifest on disk for a journal to follow.
        {Stage::journalling, Change::edit, false, Write::whole},
        {Stage::journalling, Change::replacement, true, Write::whole},
        // A change after the end is still appended.
        {Stage::finished, Change::edit, true, Write::journal},
        {Stage::finished, Change::edit, false, Write::whole},
        {Stage::finished, Change::replacement, true, Write::whole},
    };
    for (const Case &c : cases) {
        HistorySaving saving;
        advanceTo(saving, c.stage);
        ASSERT_EQ(saving.stage(), c.stage);
        EXPECT_EQ(saving.writeFor(c.change, c.journalAccepts), c.expected)
            << "stage " << int(c.stage) << ", change " << int(c.change) << ", accepts "
            << c.journalAccepts;
    }
}

TEST(HistorySavingTest, StagesGoForwardOneStepEachOnce)
{
    HistorySaving saving;
    // A history never journalled has nothing to tidy at the end, and may journal later.
    EXPECT_FALSE(saving.finish());
    EXPECT_EQ(saving.stage(), Stage::wholeOnly);
    EXPECT_TRUE(saving.beginJournalling());
    EXPECT_FALSE(saving.beginJournalling());
    EXPECT_EQ(saving.stage(), Stage::journalling);
    EXPECT_TRUE(saving.finish());
    EXPECT_FALSE(saving.finish());
    EXPECT_FALSE(saving.beginJournalling());
    EXPECT_EQ(saving.stage(), Stage::finished);
}

TEST(HistorySavingTest, BlobsSyncWaitsForTheNextSaveOnlyOnceChangesAreJournalled)
{
    HistorySaving saving;
    EXPECT_FALSE(saving.deferBlobsSync());
    EXPECT_FALSE(saving.takeBlobsSync());

    saving.beginJournalling();
    EXPECT_TRUE(saving.deferBlobsSync());
    EXPECT_TRUE(saving.takeBlobsSync());
    EXPECT_FALSE(saving.takeBlobsSync());
    // A save that failed leaves the sync to the next one.
    saving.blobsSyncNotDone();
    EXPECT_TRUE(saving.takeBlobsSync());

    saving.finish();
    EXPECT_TRUE(saving.deferBlobsSync());
    EXPECT_TRUE(saving.takeBlobsSync());
}

} // namespace
} // namespace pellora
