#include "StorageTestSupport.h"

#include "model/ClipboardCaptureError.h"
#include "storage/HistoryLimits.h"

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
                  QStringLiteral("The b.type content is 20 bytes, exceeding the limit of "
                                 "19 bytes."));
    }
    try {
        validateSizeLimits(item, 29, 20);
        FAIL();
    } catch (const ClipboardCaptureError &error) {
        EXPECT_EQ(error, ClipboardCaptureError::transactionTooLarge(30, 29));
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("The clipboard transaction is 30 bytes, exceeding the "
                                 "29-byte transaction limit."));
    }
    EXPECT_THROW(
        validateSizeLimits(ClipboardItem({.id = QUuid::createUuid(), .createdAt = now}), -1, 0),
        ClipboardCaptureError);
}

// On a disk of 4 KiB blocks a file takes whole blocks, at least one, beside its record in the
// metadata; the clip's folder takes a block. Without a block size the bytes count as declared.
TEST(SizeOnDisk, CountsWholeBlocksAtLeastOneAFile)
{
    const SizeOnDisk onDisk(4096);
    const SizeOnDisk declared;
    constexpr std::int64_t record = SizeOnDisk::metadataBytesPerRepresentation;
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 4096 + record}, {1, 4096 + record}, {4096, 4096 + record}, {4097, 8192 + record}};
    for (const auto &[bytes, counted] : cases) {
        EXPECT_EQ(onDisk.ofRepresentation(bytes), counted) << bytes;
        EXPECT_EQ(declared.ofRepresentation(bytes), bytes);
    }
    EXPECT_EQ(onDisk.ofRepresentation(std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::max());

    const ClipboardItem list = storagetest::fileListItem(3, now);
    EXPECT_EQ(onDisk.ofItem(list), 4096 + 3 * (4096 + record));
    EXPECT_NO_THROW(validateSizeLimits(list, 4096 + 3 * (4096 + record), 4096, 4096));
    EXPECT_THROW(validateSizeLimits(list, 4096 + 3 * (4096 + record) - 1, 4096, 4096),
                 ClipboardCaptureError);
    // The representation limit stays in bytes: a representation of exactly the limit passes.
    EXPECT_NO_THROW(
        validateSizeLimits(list, 1 << 20, list.items()[0].representations[0].byteCount, 4096));

    StoredManifest manifest = manifestOf(QStringLiteral("uuu"));
    EXPECT_TRUE(pruneClips(manifest, {.maximumTotalBytes = 30}, now).isEmpty());
    const auto dropped =
        pruneClips(manifest, {.maximumTotalBytes = 2 * (8192 + record), .blockSize = 4096}, now);
    EXPECT_EQ(titlesOf(dropped), QStringList{QStringLiteral("2")});
}

} // namespace
} // namespace pellora
