#include "StorageTestSupport.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreTexts.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using storagetest::copyName;
using storagetest::fixture;
using storagetest::primaryName;
using storagetest::StoreTest;

const QString &blobPath = storagetest::fixtureBlobPath;

enum class Notice { none, recovered, restored, manifestUnreadable, copyUnreadable };

struct RecoveryCase {
    const char *name;
    // A fixture of tests/fixtures/storage/recovery, or empty for a missing file.
    QString primary;
    QString copy;
    qsizetype clips;
    // Names of the files moved into the one new recovery folder, sorted.
    QStringList preserved;
    Notice notice;
};

// Names the case in test listings, in place of a dump of the struct's bytes.
void PrintTo(const RecoveryCase &test, std::ostream *out)
{
    *out << test.name;
}

class ManifestRecovery : public StoreTest, public ::testing::WithParamInterface<RecoveryCase> {
protected:
    void SetUp() override { installFixture(QStringLiteral("recovery/") + blobPath, blobPath); }
};

QString expectedNotice(Notice notice, const QString &folder)
{
    const HistoryStoreTexts &texts = historyStoreTexts();
    switch (notice) {
    case Notice::none:
        return {};
    case Notice::recovered:
        return texts.recoveredFromBackup.arg(folder);
    case Notice::restored:
        return texts.restoredFromRecoveryCopy;
    case Notice::manifestUnreadable:
        return texts.manifestUnreadable.arg(folder);
    case Notice::copyUnreadable:
        return texts.recoveryCopyUnreadable.arg(folder);
    }
    return {};
}

TEST_P(ManifestRecovery, LoadsMovesAsideAndReports)
{
    const RecoveryCase &test = GetParam();
    const QString fixtures = QStringLiteral("recovery/");
    if (!test.primary.isEmpty())
        installFixture(fixtures + test.primary, primaryName);
    if (!test.copy.isEmpty())
        installFixture(fixtures + test.copy, copyName);

    const auto store = openStore();

    EXPECT_EQ(store->manifest().clips.size(), test.clips);
    const QStringList folders = recoveryFolders();
    QString folderPath;
    if (test.preserved.isEmpty()) {
        EXPECT_TRUE(folders.isEmpty());
    } else {
        ASSERT_EQ(folders.size(), 1);
        folderPath = path(QStringLiteral("Recovery/") + folders[0]);
        EXPECT_EQ(entries(QStringLiteral("Recovery/") + folders[0]), test.preserved);
        EXPECT_EQ(permissions(QStringLiteral("Recovery/") + folders[0]), 0700u);
        // The damaged bytes are kept as they were.
        if (test.preserved.contains(primaryName)) {
            EXPECT_EQ(readFile(QStringLiteral("Recovery/%1/%2").arg(folders[0], primaryName)),
                      fixture(fixtures + test.primary));
        }
    }
    const QString notice = expectedNotice(test.notice, folderPath);
    EXPECT_EQ(store->latestIssue().value_or(QString()), notice);
    if (test.clips > 0) {
        EXPECT_EQ(readFile(primaryName), fixture(fixtures + QStringLiteral("good.json")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRecovery,
    ::testing::Values(
        RecoveryCase{"NoFiles", {}, {}, 0, {}, Notice::none},
        RecoveryCase{"GoodPrimary", "good.json", "truncated.json", 1, {}, Notice::none},
        RecoveryCase{"TruncatedPrimaryGoodCopy",
                     "truncated.json",
                     "good.json",
                     1,
                     {primaryName},
                     Notice::recovered},
        RecoveryCase{"WrongVersionGoodCopy",
                     "version2.json",
                     "good.json",
                     1,
                     {primaryName},
                     Notice::recovered},
        RecoveryCase{"UnknownKindGoodCopy",
                     "unknown-kind.json",
                     "good.json",
                     1,
                     {primaryName},
                     Notice::recovered},
        RecoveryCase{"BothDamaged",
                     "truncated.json",
                     "version2.json",
                     0,
                     {copyName, primaryName},
                     Notice::manifestUnreadable},
        RecoveryCase{"DamagedPrimaryNoCopy",
                     "truncated.json",
                     {},
                     0,
                     {primaryName},
                     Notice::manifestUnreadable},
        RecoveryCase{"MissingPrimaryGoodCopy", {}, "good.json", 1, {}, Notice::restored},
        RecoveryCase{"MissingPrimaryDamagedCopy",
                     {},
                     "truncated.json",
                     0,
                     {copyName},
                     Notice::copyUnreadable}),
    [](const ::testing::TestParamInfo<RecoveryCase> &info) { return info.param.name; });

TEST_F(StoreTest, RecoveryFolderIsNamedByUtcTimeAndAFreshIdentifier)
{
    clock.setNow(
        Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0), QTimeZone::utc())));
    installFixture(QStringLiteral("recovery/truncated.json"), primaryName);
    const auto store = openStore();
    ASSERT_EQ(recoveryFolders().size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-03-01T09-15-00Z-[0-9A-F]{8}-[0-9A-F]{4}-"
                                                  "[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(recoveryFolders()[0])
                    .hasMatch())
        << recoveryFolders()[0].toStdString();
    EXPECT_TRUE(store->latestIssue()->startsWith(
        QStringLiteral("History metadata was unreadable. It was preserved at ")));
}

TEST_F(StoreTest, DamagedFilesThatCannotBeMovedAsideStopOpeningAndStayInPlace)
{
    // Damaged primary with a good copy, with a damaged copy, and a damaged copy alone.
    const std::pair<QString, QString> scenarios[] = {
        {QStringLiteral("truncated.json"), QStringLiteral("good.json")},
        {QStringLiteral("truncated.json"), QStringLiteral("version2.json")},
        {QString(), QStringLiteral("version2.json")},
    };
    for (const auto &[primary, copy] : scenarios) {
        for (const FileSystemStep step : {FileSystemStep::createFolder, FileSystemStep::moveItem}) {
            SCOPED_TRACE(primary.toStdString() + " " + copy.toStdString());
            if (exists({}))
                fileSystem.removeItem(rootPath());
            if (!primary.isEmpty())
                installFixture(QStringLiteral("recovery/") + primary, primaryName);
            installFixture(QStringLiteral("recovery/") + copy, copyName);
            fileSystem.clearFaults();
            fileSystem.failAlways(
                step, EACCES,
                step == FileSystemStep::createFolder ? QStringLiteral("/Recovery/") : QString());
            try {
                openStore();
                ADD_FAILURE() << "opening succeeded";
            } catch (const HistoryStoreError &error) {
                EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotReadManifest);
                EXPECT_TRUE(error.errorDescription().startsWith(QStringLiteral(
                    "Clipboard history metadata could not be read: Damaged history could not be "
                    "preserved safely: ")))
                    << error.errorDescription().toStdString();
            }
            // Nothing was written over: both files hold what they held.
            if (!primary.isEmpty()) {
                EXPECT_EQ(readFile(primaryName), fixture(QStringLiteral("recovery/") + primary));
            } else {
                EXPECT_FALSE(exists(primaryName));
            }
            EXPECT_EQ(readFile(copyName), fixture(QStringLiteral("recovery/") + copy));
        }
    }
}

TEST_F(StoreTest, FailedRestoreAfterTheDamagedPrimaryWasMovedAsideStopsOpening)
{
    installFixture(QStringLiteral("recovery/") + blobPath, blobPath);
    installFixture(QStringLiteral("recovery/truncated.json"), primaryName);
    installFixture(QStringLiteral("recovery/good.json"), copyName);
    fileSystem.failNext(FileSystemStep::renameIntoPlace, ENOSPC, primaryName);
    EXPECT_THROW(openStore(), FileSystemError);
    EXPECT_FALSE(exists(primaryName));
    EXPECT_EQ(readFile(copyName), fixture(QStringLiteral("recovery/good.json")));
    ASSERT_EQ(recoveryFolders().size(), 1);

    fileSystem.clearFaults();
    const auto store = openStore();
    EXPECT_EQ(store->manifest().clips.size(), 1);
    EXPECT_EQ(store->latestIssue(), historyStoreTexts().restoredFromRecoveryCopy);
}

TEST_F(StoreTest, AGoodCopyThatCannotBeRestoredIsMovedAsideAsDamaged)
{
    for (const FileSystemStep step : {FileSystemStep::renameIntoPlace, FileSystemStep::readFile}) {
        SCOPED_TRACE(int(step));
        if (exists(QStringLiteral("Recovery")))
            fileSystem.removeItem(path(QStringLiteral("Recovery")));
        installFixture(QStringLiteral("recovery/good.json"), copyName);
        fileSystem.clearFaults();
        // The first read of the copy decides it is good; the second one (or the write) fails.
        fileSystem.inject({step, EIO, step == FileSystemStep::readFile ? copyName : primaryName,
                           step == FileSystemStep::readFile ? 1 : 0, false});
        const auto store = openStore();
        EXPECT_TRUE(store->manifest().clips.isEmpty());
        ASSERT_EQ(recoveryFolders().size(), 1);
        EXPECT_EQ(entries(QStringLiteral("Recovery/") + recoveryFolders()[0]),
                  QStringList{copyName});
        EXPECT_TRUE(store->latestIssue()->startsWith(
            QStringLiteral("History recovery metadata was unreadable.")));
    }
}

TEST_F(StoreTest, FreshRootGetsPrivateFoldersAndNothingElse)
{
    const auto store = openStore();
    EXPECT_EQ(permissions({}), 0700u);
    EXPECT_EQ(permissions(QStringLiteral("Blobs")), 0700u);
    EXPECT_EQ(entries({}), QStringList{QStringLiteral("Blobs")});
    EXPECT_FALSE(store->latestIssue());
}

TEST_F(StoreTest, RootThatCannotBeCreatedFailsWithCannotCreateStorage)
{
    fileSystem.failNext(FileSystemStep::createFolder, EACCES, QStringLiteral("Blobs"));
    try {
        openStore();
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotCreateStorage);
        EXPECT_TRUE(error.errorDescription().startsWith(
            QStringLiteral("Clipboard history storage could not be created: ")));
    }
    EXPECT_TRUE(exists({}));
}

TEST_F(StoreTest, StagingLeftoversAreDeletedAndOtherEntriesKept)
{
    writeFile(QStringLiteral("Blobs/.staging-A-B/0-0.blob"), "x");
    writeFile(QStringLiteral("Blobs/.staging-C-D"), "x");
    writeFile(QStringLiteral("Blobs/.other/file"), "x");
    writeFile(QStringLiteral("Blobs/unrelated.txt"), "x");
    const auto store = openStore();
    EXPECT_EQ(entries(QStringLiteral("Blobs")),
              (QStringList{QStringLiteral(".other"), QStringLiteral("unrelated.txt")}));
    EXPECT_FALSE(store->latestIssue());
}

TEST_F(StoreTest, StagingLeftoverThatCannotBeDeletedIsANotice)
{
    writeFile(QStringLiteral("Blobs/.staging-A-B/0-0.blob"), "x");
    writeFile(QStringLiteral("Blobs/.staging-C-D/0-0.blob"), "x");
    fileSystem.failNext(FileSystemStep::removeItem, EBUSY, QStringLiteral(".staging-A"));
    const auto store = openStore();
    EXPECT_EQ(entries(QStringLiteral("Blobs")), QStringList{QStringLiteral(".staging-A-B")});
    EXPECT_TRUE(store->latestIssue()->startsWith(
        QStringLiteral("An interrupted clipboard write could not be cleaned up: ")));
}

TEST_F(StoreTest, UnlistableBlobsFolderFailsOpening)
{
    fileSystem.failNext(FileSystemStep::listFolder, EACCES, QStringLiteral("Blobs"));
    EXPECT_THROW(openStore(), FileSystemError);
}

class Backfill : public StoreTest {
protected:
    void SetUp() override { installFixture(QStringLiteral("recovery/") + blobPath, blobPath); }
    void installManifestWithout(const char *key)
    {
        json::Value manifest = json::parseJson(fixture(QStringLiteral("recovery/good.json")));
        manifest["clips"][0].erase(key);
        writeFile(primaryName, json::writeJson(manifest, json::storedFormWriteOptions));
    }
};

TEST_F(Backfill, CompleteManifestIsNotRewritten)
{
    installFixture(QStringLiteral("recovery/good.json"), primaryName);
    const auto store = openStore();
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::writeFileAtomically), 0);
}

TEST_F(Backfill, MissingCopyDateIsFilledWithTheCreationDateInBothFiles)
{
    installManifestWithout("lastCopiedAt");
    clock.advance(1e6);
    const auto store = openStore();
    ASSERT_EQ(store->manifest().clips.size(), 1);
    EXPECT_EQ(store->manifest().clips[0].lastCopiedAt,
              Date::fromSecondsSinceReferenceDate(800000000.5));
    EXPECT_EQ(StoredManifest::decode(readFile(primaryName)), store->manifest());
    EXPECT_EQ(readFile(copyName), readFile(primaryName));
}

TEST_F(Backfill, MissingSearchTextIsRebuiltFromTheBlobFiles)
{
    installManifestWithout("searchIndex");
    const auto store = openStore();
    EXPECT_EQ(store->manifest().clips[0].searchIndex, QStringLiteral("hello text hello"));
    EXPECT_EQ(StoredManifest::decode(readFile(primaryName)), store->manifest());
}

TEST_F(Backfill, FailedSaveFailsOpeningAndLeavesTheFileAlone)
{
    installManifestWithout("lastCopiedAt");
    const QByteArray before = readFile(primaryName);
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, primaryName);
    try {
        openStore();
        FAIL();
    } catch (const HistoryStoreError &error) {
        EXPECT_EQ(error.errorCase(), HistoryStoreError::Case::cannotWriteManifest);
    }
    EXPECT_EQ(readFile(primaryName), before);
}

TEST_F(StoreTest, MissingBlobFilesAreCountedAndTheNoticeWinsOverRecovery)
{
    json::Value manifest = json::parseJson(fixture(QStringLiteral("recovery/good.json")));
    json::Value &representations = manifest["clips"][0]["items"][0]["representations"];
    representations.push_back(representations[0]);
    representations.push_back(representations[0]);
    representations[1]["relativePath"] = "Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/0-1.blob";
    representations[2]["relativePath"] = "Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/1-0.blob";
    writeFile(copyName, json::writeJson(manifest, json::storedFormWriteOptions));
    writeFile(primaryName, "{");
    // Blob 0-0 is not installed: all three count as missing.
    const auto store = openStore();
    EXPECT_EQ(store->latestIssue(),
              QStringLiteral("3 stored clipboard representation(s) are missing. Affected items "
                             "remain visible but may not restore."));
    EXPECT_EQ(recoveryFolders().size(), 1);
}

// The count runs beside the store's first use: it counts the history as it was opened, and a
// notice that comes after opening is newer than it.
TEST_F(StoreTest, MissingBlobFilesAreCountedAsOpenedWhileTheStoreIsInUse)
{
    installFixture(QStringLiteral("recovery/good.json"), primaryName);
    const QString missingNotice = historyStoreTexts().representationsMissing.arg(1);
    {
        const auto store = openStore();
        recordText(*store, QStringLiteral("captured meanwhile"));
        EXPECT_EQ(store->takeLatestIssue(), missingNotice);
        EXPECT_EQ(store->latestIssue(), std::nullopt);
    }
    {
        const auto store = openStore();
        fileSystem.failNext(FileSystemStep::writeFileAtomically, EIO, copyName);
        recordText(*store, QStringLiteral("saved without its copy"));
        ASSERT_TRUE(store->latestIssue());
        EXPECT_TRUE(store->latestIssue()->startsWith(historyStoreTexts().recoveryCopyNotUpdated));
    }
    // A store closed before anyone looks waits for its count and ends cleanly.
    openStore();
}

TEST_F(StoreTest, UnsafePathIsSetAsideBeforeTheSearchTextIsRebuilt)
{
    json::Value manifest = json::parseJson(fixture(QStringLiteral("recovery/good.json")));
    manifest["clips"][0]["items"][0]["representations"][0]["relativePath"] =
        "Blobs/../../secret.blob";
    manifest["clips"][0].erase("searchIndex");
    writeFile(primaryName, json::writeJson(manifest, json::storedFormWriteOptions));
    const auto store = openStore();
    EXPECT_TRUE(store->listClips().isEmpty());
    EXPECT_TRUE(
        store->latestIssue()->startsWith(historyStoreTexts().unsafeClipsSetAside.arg(1).left(20)));
    EXPECT_EQ(recoveryFolders().size(), 1);
}

TEST_F(StoreTest, ResolveClipRefusesEveryPathThatLeavesTheClipsFolder)
{
    const auto store = openStore();
    StoredClip clip = storagetest::storedClip(Date{});
    const QString folder = QStringLiteral("Blobs/") + json::uuidString(clip.id);
    const auto withPath = [&](const QString &relativePath) {
        StoredClip changed = clip;
        changed.items[0].representations[0].relativePath = relativePath;
        return changed;
    };
    for (const QString &bad :
         {QStringLiteral("Blobs/../../x.blob"), QStringLiteral("../x.blob"),
          QStringLiteral("/etc/passwd"), QStringLiteral("../History2/x"),
          QStringLiteral("../HistoryOther/Blobs/x.blob"), QStringLiteral("."), QStringLiteral(""),
          // Inside the root but outside the clip's own folder: another clip's files.
          QStringLiteral("Blobs/x"), QStringLiteral("Blobs/B/0-0.blob"), folder,
          folder + QStringLiteral("/.."), folder + QStringLiteral("X/0-0.blob"),
          folder.toLower() + QStringLiteral("/0-0.blob")}) {
        EXPECT_THROW(store->resolveClip(withPath(bad)), HistoryStoreError) << bad.toStdString();
    }
    const ClipboardItem item =
        store->resolveClip(withPath(folder + QStringLiteral("/sub/../0-0.blob")));
    EXPECT_EQ(item.items()[0].representations[0].backingFileURL(),
              QUrl::fromLocalFile(path(folder + QStringLiteral("/0-0.blob"))));

    // The root given with a trailing "/" resolves alike.
    ClipboardHistoryStore slashed(QUrl::fromLocalFile(rootPath() + u'/'), fileSystem, clock);
    EXPECT_EQ(slashed.rootPath(), rootPath());
    EXPECT_THROW(slashed.resolveClip(withPath(QStringLiteral("../History2/x"))), HistoryStoreError);
    EXPECT_NO_THROW(slashed.resolveClip(withPath(folder + QStringLiteral("/0-0.blob"))));
}

} // namespace
} // namespace pellora
