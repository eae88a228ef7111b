#include "StorageTestSupport.h"

#include "model/ClipboardCaptureError.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/HistoryLimits.h"
#include "storage/SearchTextFile.h"

#include <gtest/gtest.h>
#include <limits>

namespace pellora {
namespace {

using storagetest::storedClip;

const Date now = Date::fromSecondsSinceReferenceDate(800000000);

// A manifest from a compact description, newest first: "u" unpinned, "p" pinned; each clip
// titled by its position and dated one second older than the one before it.
StoredManifest manifestOf(const QString &pattern, std::int64_t bytes = 10)
{
    StoredManifest manifest;
    for (qsizetype index = 0; index < pattern.size(); ++index) {
        StoredClip clip = storedClip(now.adding(-double(index)), pattern[index] == u'p', bytes);
        clip.title = QString::number(index);
        manifest.clips.append(clip);
    }
    return manifest;
}

QStringList titlesOf(const QList<StoredClip> &clips)
{
    QStringList titles;
    for (const StoredClip &clip : clips)
        titles.append(clip.title);
    return titles;
}

struct PruneCase {
    const char *name;
    QString pattern;
    HistoryLimits limits;
    QStringList kept;
    QStringList dropped;
};

// Names the case in test listings, in place of a dump of the struct's bytes.
void PrintTo(const PruneCase &test, std::ostream *out)
{
    *out << test.name;
}

class PruneClips : public ::testing::TestWithParam<PruneCase> {};

TEST_P(PruneClips, KeepsAndDropsInOrder)
{
    const PruneCase &test = GetParam();
    StoredManifest manifest = manifestOf(test.pattern);
    const QList<StoredClip> dropped = pruneClips(manifest, test.limits, now);
    EXPECT_EQ(titlesOf(manifest.clips), test.kept);
    EXPECT_EQ(titlesOf(dropped), test.dropped);
    EXPECT_EQ(manifest.version, 1);

    // The same outcome with the totals kept beside the list, which may skip the walk.
    StoredManifest withTotals = manifestOf(test.pattern);
    const QList<StoredClip> droppedWithTotals =
        pruneClips(withTotals, test.limits, now, HistoryTotals::of(withTotals.clips));
    EXPECT_EQ(titlesOf(withTotals.clips), test.kept);
    EXPECT_EQ(titlesOf(droppedWithTotals), test.dropped);

    // Asked before the first clip is put first: does pruning drop it?
    const QList<StoredClip> clips = manifestOf(test.pattern).clips;
    const bool dropsFirst = test.dropped.contains(QStringLiteral("0"));
    EXPECT_EQ(pruningDropsClipPutFirst(HistoryTotals::of(clips.mid(1)), nullptr, clips.first(),
                                       test.limits, now),
              dropsFirst)
        << "added";
    EXPECT_EQ(pruningDropsClipPutFirst(HistoryTotals::of(clips), &clips.first(), clips.first(),
                                       test.limits, now),
              dropsFirst)
        << "in place of itself";
}

using storagetest::texts;

INSTANTIATE_TEST_SUITE_P(
    Cases, PruneClips,
    ::testing::Values(
        PruneCase{"CountZeroDropsEveryUnpinned",
                  "upup",
                  {.maximumItemCount = 0},
                  texts({"1", "3"}),
                  texts({"0", "2"})},
        PruneCase{"NegativeCountCountsAsZero",
                  "uup",
                  {.maximumItemCount = -5},
                  texts({"2"}),
                  texts({"0", "1"})},
        PruneCase{"PinnedNeverPushUnpinnedOut",
                  "pupuu",
                  {.maximumItemCount = 2},
                  texts({"0", "1", "2", "3"}),
                  texts({"4"})},
        // Dated 0, 1, 2, 3 seconds back: with 2 s the clip at exactly the cutoff stays.
        PruneCase{"AgeCutoffIsInclusive",
                  "uuuu",
                  {.maximumItemCount = 9, .maximumAge = 2.0},
                  texts({"0", "1", "2"}),
                  texts({"3"})},
        PruneCase{"AgeNeverDropsPinned",
                  "pppp",
                  {.maximumItemCount = 9, .maximumAge = 0.0},
                  texts({"0", "1", "2", "3"}),
                  texts({})},
        PruneCase{"NoAgeLimitKeepsOldClips",
                  "uuuu",
                  {.maximumItemCount = 9},
                  texts({"0", "1", "2", "3"}),
                  texts({})},
        // 10 bytes each: 40 total, ceiling 25; the pinned oldest clip is passed over.
        PruneCase{"BytesDropFromTheOldestUnpinned",
                  "uuup",
                  {.maximumItemCount = 9, .maximumTotalBytes = 25},
                  texts({"0", "3"}),
                  texts({"2", "1"})},
        PruneCase{"BytesEqualToTheCeilingDropNothing",
                  "uuu",
                  {.maximumItemCount = 9, .maximumTotalBytes = 30},
                  texts({"0", "1", "2"}),
                  texts({})},
        PruneCase{"OnlyPinnedOverTheCeilingStay",
                  "pp",
                  {.maximumItemCount = 9, .maximumTotalBytes = 5},
                  texts({"0", "1"}),
                  texts({})},
        PruneCase{"AFullHistoryTakingOneMoreDropsItsOldestUnpinned",
                  "uupuup",
                  {.maximumItemCount = 3},
                  texts({"0", "1", "2", "3", "5"}),
                  texts({"4"})},
        PruneCase{"CountDropsThenBytes",
                  "uuuu",
                  {.maximumItemCount = 3, .maximumTotalBytes = 25},
                  texts({"0", "1"}),
                  texts({"3", "2"})},
        PruneCase{"AgeDropsBeforeTheCountNeedsTo",
                  "uuuu",
                  {.maximumItemCount = 3, .maximumAge = 2.5},
                  texts({"0", "1", "2"}),
                  texts({"3"})},
        PruneCase{"PassesRunInOrderAgeCountBytes",
                  "uuuuu",
                  {.maximumItemCount = 3, .maximumAge = 3.0, .maximumTotalBytes = 15},
                  texts({"0"}),
                  texts({"4", "3", "2", "1"})}),
    [](const ::testing::TestParamInfo<PruneCase> &info) { return info.param.name; });

TEST(PruneClipsDates, AgesByLastCopyElseCreation)
{
    StoredManifest manifest;
    StoredClip recentCopy = storedClip(now.adding(-1000));
    recentCopy.lastCopiedAt = now;
    StoredClip neverCopied = storedClip(now.adding(-1000));
    neverCopied.lastCopiedAt = std::nullopt;
    manifest.clips = {recentCopy, neverCopied};
    const QList<StoredClip> dropped =
        pruneClips(manifest, {.maximumItemCount = 9, .maximumAge = 10.0}, now);
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].id, neverCopied.id);
    EXPECT_EQ(manifest.clips.size(), 1);
}

TEST(PruneClipsDates, AgeDropsComeBeforeCountDrops)
{
    StoredManifest manifest = manifestOf(QStringLiteral("uu"));
    const QList<StoredClip> dropped =
        pruneClips(manifest, {.maximumItemCount = 0, .maximumAge = 0.5}, now);
    EXPECT_EQ(titlesOf(dropped), texts({"1", "0"}));
}

TEST(LimitsRefuseNewestClip, OnlyCountZeroOrANegativeAgeLeaveNoRoom)
{
    const StoredClip clip = storedClip(now);
    EXPECT_TRUE(limitsRefuseNewestClip(clip, {.maximumItemCount = 0}, now));
    EXPECT_TRUE(limitsRefuseNewestClip(clip, {.maximumItemCount = 5, .maximumAge = -1.0}, now));
    EXPECT_FALSE(limitsRefuseNewestClip(clip, {.maximumItemCount = 1, .maximumAge = 0.0}, now));
    EXPECT_FALSE(limitsRefuseNewestClip(storedClip(now, true), {.maximumItemCount = 0}, now));
}

class ValidateSizeLimits : public ::testing::Test {
protected:
    ClipboardItem item =
        storagetest::itemWithRepresentations({{QStringLiteral("a.type"), QByteArray(10, 'a')},
                                              {QStringLiteral("b.type"), QByteArray(20, 'b')}},
                                             now);
};

TEST_F(ValidateSizeLimits, ValuesEqualToTheLimitsPass)
{
    EXPECT_NO_THROW(validateSizeLimits(item, 30, 20));
    EXPECT_NO_THROW(
        validateSizeLimits(ClipboardItem({.id = QUuid::createUuid(), .createdAt = now}), 0, 0));
}

TEST_F(ValidateSizeLimits, ReportsTheFirstLargeRepresentationBeforeTheTotal)
{
    try {
        validateSizeLimits(item, 5, 19);
        FAIL();
    } catch (const ClipboardCaptureError &error) {
        EXPECT_EQ(error,
                  ClipboardCaptureError::representationTooLarge(QStringLiteral("b.type"), 20, 19));
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("The b.type content takes 20 bytes on disk, more than the "
                                 "maximum item size of 19 bytes."));
    }
    try {
        validateSizeLimits(item, 29, 20);
        FAIL();
    } catch (const ClipboardCaptureError &error) {
        EXPECT_EQ(error, ClipboardCaptureError::transactionTooLarge(30, 29));
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("The copy takes 30 bytes on disk, more than the maximum item "
                                 "size of 29 bytes."));
    }
    EXPECT_THROW(
        validateSizeLimits(ClipboardItem({.id = QUuid::createUuid(), .createdAt = now}), -1, 0),
        ClipboardCaptureError);
}

// The item size limit measures the room a copy's content takes on disk: its representations
// share one file, counted in whole blocks; a clip of an earlier version counts its files one by
// one. The history's storage limit adds the clip's records in the metadata, the file of its
// search text when that is long, and its folder. Without a block size the bytes count as
// declared.
TEST(SizeOnDisk, ContentIsItsFilesInWholeBlocksAndTheHistoryAddsRecordsAndFolder)
{
    const SizeOnDisk onDisk(4096);
    const SizeOnDisk declared;
    constexpr std::int64_t record = SizeOnDisk::metadataBytesPerRepresentation;

    // 1,700 file names of about 20 bytes: a few blocks, not 1,700.
    const ClipboardItem list = storagetest::fileListItem(1700, now);
    std::int64_t bytes = 0;
    for (const ClipboardRepresentation &representation : list.allRepresentations())
        bytes += representation.byteCount;
    const std::int64_t blocks = (bytes + 4095) / 4096 * 4096;
    EXPECT_EQ(onDisk.contentOfItem(list), blocks);
    // The names searched for, some 30 KB: in a file of their own.
    const std::int64_t searchText = list.searchIndex().toString().toUtf8().size();
    ASSERT_GE(searchText, SearchTextFile::shortestKeptApart);
    const std::int64_t searchTextBlocks = (searchText + 4095) / 4096 * 4096;
    EXPECT_EQ(onDisk.ofItem(list), blocks + 1700 * record + searchTextBlocks + 4096);
    EXPECT_EQ(declared.contentOfItem(list), bytes);
    EXPECT_EQ(declared.ofItem(list), bytes);

    // A clip stored by an earlier version: a file for each representation.
    StoredClip separate = storedClip(now, false, 0);
    separate.items = {StoredPayloadItem{{{QStringLiteral("a"), 1, {}, {}, std::nullopt},
                                         {QStringLiteral("b"), 4097, {}, {}, std::nullopt}}}};
    EXPECT_EQ(onDisk.contentOfClip(separate), 4096 + 8192);
    // The same bytes in one shared file.
    StoredClip shared = separate;
    shared.items[0].representations[0].offset = 0;
    shared.items[0].representations[1].offset = 1;
    EXPECT_EQ(onDisk.contentOfClip(shared), 8192);
    EXPECT_EQ(onDisk.ofClip(shared), 8192 + 2 * record + 4096);
    shared.items[0].representations[1].offset = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(onDisk.contentOfClip(shared), std::numeric_limits<std::int64_t>::max());

    StoredManifest manifest = manifestOf(QStringLiteral("uuu"));
    EXPECT_TRUE(pruneClips(manifest, {.maximumTotalBytes = 30}, now).isEmpty());
    const auto dropped =
        pruneClips(manifest, {.maximumTotalBytes = 2 * (8192 + record), .blockSize = 4096}, now);
    EXPECT_EQ(titlesOf(dropped), QStringList{QStringLiteral("2")});
}

// A copy of exactly the limit is kept, whatever its size in blocks; one byte more is refused,
// and the refusal says how much room it takes.
TEST(SizeOnDisk, ItemLimitKeepsACopyOfExactlyTheLimit)
{
    constexpr std::int64_t limit = 8 * 1024 * 1024;
    const auto textOf = [](std::int64_t size) {
        return ClipboardItem({.id = QUuid::createUuid(),
                              .createdAt = now,
                              .items = {ClipboardPayloadItem({ClipboardRepresentation(
                                  PasteboardType::string, QByteArray(size, 'x'))})}});
    };
    for (const std::int64_t size : {limit, limit - 8191, limit - 4096})
        EXPECT_NO_THROW(validateSizeLimits(textOf(size), limit, limit, 4096)) << size;
    try {
        validateSizeLimits(textOf(limit + 1), limit, limit + 1, 4096);
        FAIL();
    } catch (const ClipboardCaptureError &error) {
        EXPECT_EQ(error, ClipboardCaptureError::transactionTooLarge(limit + 4096, limit));
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("The copy takes 8.1 MB on disk, more than the maximum item "
                                 "size of 8 MB."));
    }
}

} // namespace
} // namespace pellora
