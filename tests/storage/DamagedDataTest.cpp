// Damaged or hostile stored data: hand-damaged manifests (tests/fixtures/storage/damaged),
// backup items whose declared sizes lie, roots that are no local folder, and the defaults
// that must never empty a history.

#include "StorageTestSupport.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/HistoryStoreTexts.h"

#include <QDir>
#include <gtest/gtest.h>
#include <limits>

namespace pellora {
namespace {

using namespace storagetest;

const QString &blobPath = fixtureBlobPath;

class DamagedManifest : public StoreTest {
protected:
    void SetUp() override { installFixture(QStringLiteral("recovery/") + blobPath, blobPath); }
    void installDamaged(const QString &name)
    {
        installFixture(QStringLiteral("damaged/") + name, primaryName);
    }
};

TEST_F(DamagedManifest, DuplicateIdentifiersKeepTheFirstClipAndSaySo)
{
    installDamaged(QStringLiteral("duplicate-ids.json"));
    const auto store = openStore();
    ASSERT_EQ(store->manifest().clips.size(), 1);
    EXPECT_EQ(store->manifest().clips[0].title, QStringLiteral("pinned twin"));
    EXPECT_EQ(store->latestIssue(), historyStoreTexts().duplicateClipsDropped.arg(1));
    // Nothing is moved aside or rewritten: the file stays as it was until the next change.
    EXPECT_TRUE(recoveryFolders().isEmpty());
    EXPECT_EQ(readFile(primaryName), fixture(QStringLiteral("damaged/duplicate-ids.json")));

    // Pruning by size can no longer drop the pinned clip along with an unpinned one of its id,
    // nor delete the files they shared.
    const QList<ClipboardItem> clips =
        store->applyStorageLimits({.maximumTotalBytes = 0}, clock.now());
    EXPECT_EQ(titles(clips), QStringList{QStringLiteral("pinned twin")});
    EXPECT_TRUE(exists(blobPath));
}

TEST_F(DamagedManifest, DuplicateNoticeJoinsTheRecoveryNotice)
{
    installFixture(QStringLiteral("recovery/truncated.json"), primaryName);
    installFixture(QStringLiteral("damaged/duplicate-ids.json"), copyName);
    const auto store = openStore();
    EXPECT_EQ(store->manifest().clips.size(), 1);
    EXPECT_TRUE(store->latestIssue()->startsWith(QStringLiteral("History metadata was damaged")));
    EXPECT_TRUE(store->latestIssue()->endsWith(historyStoreTexts().duplicateClipsDropped.arg(1)));
}

TEST_F(DamagedManifest, PathIntoAnotherClipsFolderIsRefused)
{
    installDamaged(QStringLiteral("crossed-path.json"));
    const auto store = openStore();
    EXPECT_EQ(store->latestIssue(), historyStoreTexts().representationsMissing.arg(1));
    EXPECT_THROW(store->listClips(), HistoryStoreError);
    EXPECT_NO_THROW(store->resolveClip(store->manifest().clips[0]));
}

TEST_F(DamagedManifest, ByteCountsOutOfRangeMakeTheManifestDamaged)
{
    for (const QString &name :
         {QStringLiteral("huge-byte-count.json"), QStringLiteral("negative-byte-count.json")}) {
        SCOPED_TRACE(name.toStdString());
        if (exists(QStringLiteral("Recovery")))
            fileSystem.removeItem(path(QStringLiteral("Recovery")));
        installDamaged(name);
        installFixture(QStringLiteral("recovery/good.json"), copyName);
        const auto store = openStore();
        ASSERT_EQ(store->manifest().clips.size(), 1);
        EXPECT_EQ(store->manifest().clips[0].totalByteCount(), 5);
        EXPECT_EQ(recoveryFolders().size(), 1);
        EXPECT_TRUE(
            store->latestIssue()->startsWith(QStringLiteral("History metadata was damaged")));
    }
}

TEST_F(DamagedManifest, PathWithANulCharacterIsRefused)
{
    installDamaged(QStringLiteral("nul-path.json"));
    const auto store = openStore();
    EXPECT_EQ(store->latestIssue(), historyStoreTexts().representationsMissing.arg(1));
    EXPECT_THROW(store->listClips(), HistoryStoreError);
}

TEST_F(StoreTest, NulCannotHideAnEscapeFromTheClipFolder)
{
    const auto store = openStore();
    // Up to "/" and down to /etc/passwd for the system, which stops at the NUL; back into the
    // clip's folder for a check that reads the whole text.
    const qsizetype depth = rootPath().count(u'/');
    StoredClip clip = storedClip(Date{});
    clip.items[0].representations[0].relativePath =
        QStringLiteral("../").repeated(depth) + QStringLiteral("etc/passwd") + QChar::Null +
        QStringLiteral("/../..") + rootPath() + QStringLiteral("/Blobs/") +
        json::uuidString(clip.id) + QStringLiteral("/0-0.blob");
    EXPECT_THROW(store->resolveClip(clip), HistoryStoreError);
}

TEST(ByteCounts, SumsSaturateInsteadOfOverflowing)
{
    constexpr std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(addByteCounts(maximum - 1, 5), maximum);
    EXPECT_EQ(addByteCounts(2, 3), 5);
    StoredClip clip = storedClip(Date{}, false, maximumStoredByteCount);
    for (int copy = 0; copy < 1100; ++copy)
        clip.items.append(clip.items[0]);
    EXPECT_EQ(clip.totalByteCount(), maximum);

    StoredManifest manifest;
    manifest.clips = {clip, storedClip(Date{}, true, maximumStoredByteCount), clip};
    manifest.clips[2].id = QUuid::createUuid();
    const QList<StoredClip> dropped =
        pruneClips(manifest, {.maximumTotalBytes = maximum - 1}, Date{});
    EXPECT_EQ(dropped.size(), 2);
    ASSERT_EQ(manifest.clips.size(), 1);
    EXPECT_TRUE(manifest.clips[0].pinned());
}

TEST(HistoryLimitsDefault, LimitsNothing)
{
    StoredManifest manifest;
    for (int index = 0; index < 5; ++index)
        manifest.clips.append(storedClip(Date::fromSecondsSinceReferenceDate(index)));
    EXPECT_TRUE(
        pruneClips(manifest, HistoryLimits{}, Date::fromSecondsSinceReferenceDate(1e9)).isEmpty());
    EXPECT_EQ(manifest.clips.size(), 5);
}

// Roots ----------------------------------------------------------------------------------------

TEST_F(StoreTest, RootThatIsNoAbsoluteLocalFolderIsRefused)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(fileSystem.root());
    for (const QUrl &root :
         {QUrl(QStringLiteral("History")), QUrl::fromLocalFile(QStringLiteral("relative/History")),
          QUrl(QStringLiteral("https://example.com/History")), QUrl()}) {
        SCOPED_TRACE(root.toString().toStdString());
        try {
            ClipboardHistoryStore store(root, fileSystem, clock);
            ADD_FAILURE() << "opened";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotCreateStorage);
            EXPECT_TRUE(
                error.errorDescription().startsWith(historyStoreTexts().cannotCreateStorage));
        }
    }
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(fileSystem.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

// Import ---------------------------------------------------------------------------------------

TEST_F(StoreTest, ImportRefusesItemsWhoseDeclaredSizeOrHashLies)
{
    const auto store = openStore();
    recordText(*store, QStringLiteral("existing"));
    const QByteArray savedManifest = readFile(primaryName);
    const ClipboardRepresentation honest(PasteboardType::string, QByteArray("abc"));
    const struct {
        const char *name;
        std::int64_t byteCount;
        QString contentHash;
    } lies[] = {
        {"size too large", 5, honest.contentHash},
        {"negative size", -3, honest.contentHash},
        {"other hash", 3, QString(64, u'0')},
    };
    for (const auto &lie : lies) {
        SCOPED_TRACE(lie.name);
        const ClipboardRepresentation representation(PasteboardType::string, lie.byteCount,
                                                     lie.contentHash, QByteArray("abc"),
                                                     std::nullopt);
        const ClipboardItem item({.id = QUuid::createUuid(),
                                  .createdAt = clock.now(),
                                  .title = QStringLiteral("abc"),
                                  .searchIndex = QStringLiteral("abc"),
                                  .items = {ClipboardPayloadItem({representation})}});
        try {
            // Taken from the last: the honest item is written before the lie is met.
            store->importClips({item, textItem(QStringLiteral("fine"), clock.now())}, largeLimit,
                               largeLimit);
            ADD_FAILURE() << "imported";
        } catch (const HistoryStoreError &error) {
            EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteRepresentation);
        }
        EXPECT_EQ(blobFolders().size(), 1);
        EXPECT_EQ(readFile(primaryName), savedManifest);
        EXPECT_EQ(store->manifest().clips.size(), 1);
    }
}

} // namespace
} // namespace pellora
