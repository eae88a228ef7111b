#include "StorageTestSupport.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryClearRange.h"
#include "storage/HistoryRetentionPeriod.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace storagetest;

const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

Date localTime(int hour, int minute, int second, const QTimeZone &zone = berlin)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second), zone));
}

TEST(HistoryClearRangeValues, RawValuesParseExactly)
{
    QStringList raw;
    for (HistoryClearRange range : allHistoryClearRanges) {
        raw.append(rawValue(range));
        EXPECT_EQ(historyClearRangeFromRawValue(rawValue(range)), range);
    }
    EXPECT_EQ(raw, texts({"lastFiveMinutes", "lastFifteenMinutes", "lastSixtyMinutes", "today",
                          "allUnpinned", "everything"}));
    EXPECT_FALSE(historyClearRangeFromRawValue(u"Today"));
    EXPECT_FALSE(historyClearRangeFromRawValue(u""));
}

TEST(HistoryClearRangeValues, CutoffsAreFixedSecondsOrTheStartOfTheLocalDay)
{
    const Date noon = localTime(12, 0, 0);
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::lastFiveMinutes, noon, berlin),
              noon.adding(-300));
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::lastFifteenMinutes, noon, berlin),
              noon.adding(-900));
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::lastSixtyMinutes, noon, berlin),
              noon.adding(-3600));
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::today, noon, berlin), localTime(0, 0, 0));
    // 00:30 in Berlin is still the previous day in UTC: the local day decides.
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::today, localTime(0, 30, 0), berlin),
              localTime(0, 0, 0));
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::today, localTime(0, 30, 0), QTimeZone::utc()),
              Date::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(0, 0), QTimeZone::utc())));
    EXPECT_FALSE(clearRangeCutoff(HistoryClearRange::allUnpinned, noon));
    EXPECT_FALSE(clearRangeCutoff(HistoryClearRange::everything, noon));
    // By default, the system's zone.
    const QTimeZone system = QTimeZone::systemTimeZone();
    EXPECT_EQ(clearRangeCutoff(HistoryClearRange::today, localTime(15, 0, 0, system)),
              localTime(0, 0, 0, system));
}

TEST(HistoryRetentionPeriodValues, MaximumAgesAreFixedSeconds)
{
    const std::pair<HistoryRetentionPeriod, std::optional<double>> cases[] = {
        {HistoryRetentionPeriod::oneDay, 86400.0},
        {HistoryRetentionPeriod::oneWeek, 604800.0},
        {HistoryRetentionPeriod::oneMonth, 2592000.0},
        {HistoryRetentionPeriod::oneYear, 31536000.0},
        {HistoryRetentionPeriod::forever, std::nullopt},
    };
    for (const auto &[period, age] : cases) {
        EXPECT_EQ(maximumAge(period), age);
        EXPECT_EQ(historyRetentionPeriodFromJson(toJson(period)), period);
    }
    EXPECT_EQ(historyRetentionPeriodFromRawValue(u"oneMonth"), HistoryRetentionPeriod::oneMonth);
    EXPECT_FALSE(historyRetentionPeriodFromRawValue(u"OneMonth"));
    EXPECT_FALSE(historyRetentionPeriodFromRawValue(u""));
    EXPECT_EQ(json::writeJson(toJson(HistoryRetentionPeriod::oneYear)), "\"oneYear\"");
    EXPECT_THROW(historyRetentionPeriodFromJson(json::Value("fortnight")), json::JsonDecodingError);
}

class ClearClips : public StoreTest {
protected:
    std::unique_ptr<ClipboardHistoryStore> store = openStore();
    const Date noon = localTime(12, 0, 0);

    QUuid recordAt(const QString &text, Date date, bool pinned = false)
    {
        const QUuid id =
            store->record(textItem(text, date), unlimited(), largeLimit, largeLimit).clip.id();
        if (pinned)
            store->setPinned(id, true);
        return id;
    }
};

TEST_F(ClearClips, TimeRangesRemoveUnpinnedClipsCopiedAtOrAfterTheCutoff)
{
    recordAt(QStringLiteral("yesterday"), localTime(0, 0, 0).adding(-1));
    recordAt(QStringLiteral("11:54:59"), localTime(11, 54, 59));
    recordAt(QStringLiteral("11:55:00"), localTime(11, 55, 0));
    recordAt(QStringLiteral("pinned"), noon.adding(-1), true);
    recordAt(QStringLiteral("future"), noon.adding(3600));

    EXPECT_EQ(titles(listAfter(*store, &ClipboardHistoryStore::clearClips,
                               HistoryClearRange::lastFiveMinutes, noon)),
              texts({"pinned", "11:54:59", "yesterday"}));
    store->waitUntilSaved();
    EXPECT_EQ(entries(QStringLiteral("Blobs")).size(), 3);
}

TEST_F(ClearClips, TodayKeepsYesterdayInTheLocalZone)
{
    const QTimeZone system = QTimeZone::systemTimeZone();
    const Date systemNoon = localTime(12, 0, 0, system);
    recordAt(QStringLiteral("yesterday"), localTime(0, 0, 0, system).adding(-1));
    recordAt(QStringLiteral("this morning"), localTime(0, 0, 0, system));
    EXPECT_EQ(titles(listAfter(*store, &ClipboardHistoryStore::clearClips, HistoryClearRange::today,
                               systemNoon)),
              texts({"yesterday"}));
}

TEST_F(ClearClips, PinnedClipsSurviveEverythingButEverything)
{
    recordAt(QStringLiteral("pinned"), noon.adding(-1), true);
    recordAt(QStringLiteral("plain"), noon.adding(-1));
    for (HistoryClearRange range :
         {HistoryClearRange::lastFiveMinutes, HistoryClearRange::lastSixtyMinutes,
          HistoryClearRange::today, HistoryClearRange::allUnpinned}) {
        EXPECT_EQ(titles(listAfter(*store, &ClipboardHistoryStore::clearClips, range, noon)),
                  texts({"pinned"}));
    }
    EXPECT_TRUE(
        listAfter(*store, &ClipboardHistoryStore::clearClips, HistoryClearRange::everything, noon)
            .isEmpty());
    store->waitUntilSaved();
    EXPECT_TRUE(entries(QStringLiteral("Blobs")).isEmpty());
}

TEST_F(ClearClips, NothingSelectedWritesNothing)
{
    recordAt(QStringLiteral("pinned"), noon, true);
    const int before = writes();
    EXPECT_EQ(titles(listAfter(*store, &ClipboardHistoryStore::clearClips,
                               HistoryClearRange::allUnpinned, noon)),
              texts({"pinned"}));
    EXPECT_EQ(writes(), before);

    store->clearClips(HistoryClearRange::everything, noon);
    const int afterClear = writes();
    EXPECT_TRUE(
        listAfter(*store, &ClipboardHistoryStore::clearClips, HistoryClearRange::everything, noon)
            .isEmpty());
    EXPECT_EQ(writes(), afterClear);
}

TEST_F(ClearClips, AClipWithoutCopyDateIsJudgedByItsCreationAlsoAfterReopening)
{
    // Opening fills in the missing copy date with the creation date, not the opening time.
    recordAt(QStringLiteral("old"), noon.adding(-3600 * 5));
    StoredManifest manifest = store->manifest();
    manifest.clips[0].lastCopiedAt = std::nullopt;
    manifest.clips[0].createdAt = noon.adding(-60);
    writeFile(QStringLiteral("History.json"), manifest.encoded());
    const auto reopened = openStore();
    EXPECT_TRUE(listAfter(*reopened, &ClipboardHistoryStore::clearClips,
                          HistoryClearRange::lastFiveMinutes, noon)
                    .isEmpty());
}

TEST_F(ClearClips, AFailedSaveRemovesNothing)
{
    recordAt(QStringLiteral("a"), noon);
    fileSystem.failNext(FileSystemStep::writeData, EIO, QStringLiteral("History.json"));
    EXPECT_THROW(store->clearClips(HistoryClearRange::allUnpinned, noon), HistoryStoreError);
    EXPECT_EQ(titles(store->listClips()), texts({"a"}));
    EXPECT_EQ(entries(QStringLiteral("Blobs")).size(), 1);
}

} // namespace
} // namespace pellora
