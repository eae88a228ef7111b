#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "support/PlantedItems.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace pellora {
namespace {

unsigned permissionsOf(const QString &path)
{
    struct stat status;
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Sets the process umask for one test and restores it afterwards.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

template <typename Operation> FileSystemError errorOf(Operation &&operation)
{
    try {
        operation();
    } catch (const FileSystemError &error) {
        return error;
    }
    ADD_FAILURE() << "no FileSystemError was thrown";
    return FileSystemError(FileOperation::read, {}, 0);
}

class FileSystemTest : public ::testing::Test {
protected:
    void writePlain(const QString &relativePath, const QByteArray &bytes)
    {
        QFile file(files.path(relativePath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    FaultInjectingFileSystem files;
};

TEST_F(FileSystemTest, AtomicWriteReplacesContentWithPrivateModeWhateverTheUmask)
{
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        ScopedUmask umask(mask);
        const QString target = files.path(QStringLiteral("History.json"));
        writePlain(QStringLiteral("History.json"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);

        files.writeFileAtomically(target, "new content");

        EXPECT_EQ(files.readFile(target), "new content");
        EXPECT_EQ(permissionsOf(target), 0600u) << "umask " << mask;
        EXPECT_EQ(files.listFolder(files.root()), QStringList{QStringLiteral("History.json")});
    }
}

TEST_F(FileSystemTest, AtomicWriteKeepsThePreviousContentOnEveryFailureAndLeavesNoTemporaryFile)
{
    const QString target = files.path(QStringLiteral("History.json"));
    for (FileSystemStep step : {FileSystemStep::writeFileAtomically, FileSystemStep::writeData,
                                FileSystemStep::syncFile, FileSystemStep::renameIntoPlace}) {
        files.writeFileAtomically(target, "previous");
        files.failNext(step, ENOSPC);

        const FileSystemError error = errorOf([&] { files.writeFileAtomically(target, "next"); });

        EXPECT_EQ(error, FileSystemError(FileOperation::write, target, ENOSPC));
        EXPECT_EQ(files.readFile(target), "previous");
        EXPECT_EQ(files.listFolder(files.root()), QStringList{QStringLiteral("History.json")});
    }
    // A new file that fails is not created at all.
    files.failNext(FileSystemStep::renameIntoPlace);
    EXPECT_THROW(files.writeFileAtomically(files.path(QStringLiteral("New.json")), "x"),
                 FileSystemError);
    EXPECT_FALSE(files.exists(files.path(QStringLiteral("New.json"))));
}

// Until its folder is synced a rename may not survive a power cut: a write whose folder sync
// fails has failed, whatever is in place.
TEST_F(FileSystemTest, FolderSyncFailureAfterTheRenameFailsTheWrite)
{
    const QString target = files.path(QStringLiteral("History.json"));
    const QString journal = files.path(QStringLiteral("History.journal"));
    const FileSystemError expected(FileOperation::syncFolder, files.root(), EIO);
    files.failNext(FileSystemStep::syncFolder, EIO, target);
    EXPECT_EQ(errorOf([&] { files.writeFileAtomically(target, "renamed"); }), expected);
    EXPECT_EQ(files.readFile(target), "renamed");
    EXPECT_EQ(files.listFolder(files.root()), QStringList{QStringLiteral("History.json")});

    // So does an append that creates its file.
    files.failNext(FileSystemStep::syncFolder, EIO, journal);
    EXPECT_EQ(errorOf([&] { files.appendToFile(journal, "one\n"); }), expected);
    files.appendToFile(journal, "two\n");
    EXPECT_EQ(files.callCount(FileSystemStep::syncFolder, journal), 1) << "only when created";
}

TEST_F(FileSystemTest, FilePartsAreReadFromTheirOffsetAndEndWithTheFile)
{
    const QString target = files.path(QStringLiteral("History.json"));
    files.writeFileAtomically(target, "0123456789");
    EXPECT_EQ(files.readFilePart(target, 0, 4), "0123");
    EXPECT_EQ(files.readFilePart(target, 8, 4), "89");
    EXPECT_EQ(files.readFilePart(target, 10, 4), "");
    EXPECT_EQ(files.readFilePart(target, 12, 4), "");
    EXPECT_EQ(errorOf([&] {
                  files.readFilePart(files.path(QStringLiteral("missing")), 0, 1);
              }).operation(),
              FileOperation::read);
}

TEST_F(FileSystemTest, AppendCreatesAPrivateFileAddsToItAndCutsBackAFailedAppend)
{
    ScopedUmask umask(022);
    const QString target = files.path(QStringLiteral("History.journal"));
    files.appendToFile(target, "one\n");
    files.appendToFile(target, "two\n");
    EXPECT_EQ(files.readFile(target), "one\ntwo\n");
    EXPECT_EQ(permissionsOf(target), 0600u);

    for (FileSystemStep step : {FileSystemStep::appendToFile, FileSystemStep::appendData}) {
        files.failNext(step, ENOSPC);
        const FileSystemError error = errorOf([&] { files.appendToFile(target, "partial"); });
        EXPECT_EQ(error, FileSystemError(FileOperation::write, target, ENOSPC));
        EXPECT_EQ(files.readFile(target), "one\ntwo\n") << "nothing of a failed append stays";
    }
    // Never through a symbolic link.
    const QString link = files.path(QStringLiteral("Link.journal"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
    EXPECT_THROW(files.appendToFile(link, "x"), FileSystemError);
    EXPECT_EQ(files.readFile(target), "one\ntwo\n");
}

TEST_F(FileSystemTest, SpaceReservedPastAFilesEndChangesNeitherItsSizeNorItsBytes)
{
    const QString target = files.path(QStringLiteral("History.journal"));
    files.appendToFile(target, "one\n");
    const auto allocated = [&] {
        struct stat status;
        EXPECT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        return qint64(status.st_blocks) * 512;
    };
    files.reserveSpace(target, 4, 64 * 1024);
    EXPECT_GE(allocated(), 4 + 64 * 1024);
    EXPECT_EQ(files.readFile(target), "one\n");
    // Asking again for what is allocated allocates nothing more.
    const qint64 before = allocated();
    files.reserveSpace(target, 4, 64 * 1024);
    EXPECT_EQ(allocated(), before);
    files.appendToFile(target, "two\n");
    EXPECT_EQ(files.readFile(target), "one\ntwo\n");

    const QString missing = files.path(QStringLiteral("missing"));
    EXPECT_EQ(errorOf([&] { files.reserveSpace(missing, 0, 10); }),
              FileSystemError(FileOperation::write, missing, ENOENT));
    files.failNext(FileSystemStep::reserveSpace, ENOSPC);
    EXPECT_EQ(errorOf([&] { files.reserveSpace(target, 8, 10); }),
              FileSystemError(FileOperation::write, target, ENOSPC));
}

TEST_F(FileSystemTest, AtomicWriteIntoAMissingFolderFails)
{
    const QString target = files.path(QStringLiteral("Missing/History.json"));
    const FileSystemError error = errorOf([&] { files.writeFileAtomically(target, "x"); });
    EXPECT_EQ(error.errorNumber(), ENOENT);
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The file “History.json” couldn’t be saved: No such file or "
                             "directory."));
}

TEST_F(FileSystemTest, CreatedFoldersArePrivateWhateverTheUmaskAndExistingOnesAreKept)
{
    ScopedUmask umask(0);
    const QString existing = files.path(QStringLiteral("Existing"));
    ASSERT_EQ(::mkdir(QFile::encodeName(existing).constData(), 0755), 0);

    files.createFolder(existing + QStringLiteral("/a/b"));
    files.createFolder(existing + QStringLiteral("/a/b")); // already there: fine

    EXPECT_EQ(permissionsOf(existing), 0755u);
    EXPECT_EQ(permissionsOf(existing + QStringLiteral("/a")), 0700u);
    EXPECT_EQ(permissionsOf(existing + QStringLiteral("/a/b")), 0700u);
    EXPECT_TRUE(files.isFolder(existing + QStringLiteral("/a/b")));
}

TEST_F(FileSystemTest, FolderCreationErrors)
{
    ScopedUmask umask(0);
    const QString staging = files.path(QStringLiteral(".staging-1"));
    files.createFolder(staging, FolderCreation::withoutIntermediates);
    EXPECT_EQ(permissionsOf(staging), 0700u);
    EXPECT_EQ(errorOf([&] {
                  files.createFolder(staging, FolderCreation::withoutIntermediates);
              }).errorNumber(),
              EEXIST);
    EXPECT_EQ(errorOf([&] {
                  files.createFolder(files.path(QStringLiteral("x/y")),
                                     FolderCreation::withoutIntermediates);
              }).errorNumber(),
              ENOENT);

    writePlain(QStringLiteral("file"), "x");
    EXPECT_EQ(
        errorOf([&] { files.createFolder(files.path(QStringLiteral("file"))); }).errorNumber(),
        EEXIST);
    EXPECT_EQ(
        errorOf([&] { files.createFolder(files.path(QStringLiteral("file/sub"))); }).errorNumber(),
        ENOTDIR);
}

TEST_F(FileSystemTest, ListingIncludesHiddenEntriesSortedWithoutDotEntries)
{
    writePlain(QStringLiteral("b.blob"), "");
    writePlain(QStringLiteral(".staging-X"), "");
    files.createFolder(files.path(QStringLiteral("A")));
    EXPECT_EQ(
        files.listFolder(files.root()),
        (QStringList{QStringLiteral(".staging-X"), QStringLiteral("A"), QStringLiteral("b.blob")}));
    EXPECT_EQ(
        errorOf([&] { files.listFolder(files.path(QStringLiteral("none"))); }).errorDescription(),
        QStringLiteral("The folder “none” couldn’t be listed: No such file or directory."));
}

TEST_F(FileSystemTest, RemovalIsRecursiveAndNeverFollowsSymbolicLinks)
{
    // Outside the tree: a folder and a file that links inside the tree point to.
    files.createFolder(files.path(QStringLiteral("outside")));
    writePlain(QStringLiteral("outside/keep"), "keep");
    files.createFolder(files.path(QStringLiteral("tree/.hidden/deep")));
    writePlain(QStringLiteral("tree/.hidden/deep/file"), "x");
    writePlain(QStringLiteral("tree/top"), "y");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(files.path(QStringLiteral("outside"))).constData(),
                  QFile::encodeName(files.path(QStringLiteral("tree/folderLink"))).constData()),
        0);
    ASSERT_EQ(::symlink("../outside/keep",
                        QFile::encodeName(files.path(QStringLiteral("tree/fileLink"))).constData()),
              0);

    files.removeItem(files.path(QStringLiteral("tree")));

    EXPECT_FALSE(files.exists(files.path(QStringLiteral("tree"))));
    EXPECT_EQ(files.readFile(files.path(QStringLiteral("outside/keep"))), "keep");

    // A link given directly is removed itself.
    const QString link = files.path(QStringLiteral("link"));
    ASSERT_EQ(::symlink("outside", QFile::encodeName(link).constData()), 0);
    files.removeItem(link);
    EXPECT_FALSE(files.exists(link));
    EXPECT_TRUE(files.isFolder(files.path(QStringLiteral("outside"))));

    EXPECT_EQ(errorOf([&] { files.removeItem(link); }),
              FileSystemError(FileOperation::remove, link, ENOENT));
}

TEST_F(FileSystemTest, RemovalReportsAFolderThatCannotBeEmptied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    files.createFolder(files.path(QStringLiteral("locked/inner")));
    const QString locked = files.path(QStringLiteral("locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    EXPECT_EQ(errorOf([&] { files.removeItem(locked); }).errorNumber(), EACCES);
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    EXPECT_TRUE(files.exists(locked + QStringLiteral("/inner")));
}

TEST_F(FileSystemTest, MoveRefusesAnExistingDestinationUnlessReplacing)
{
    const QString source = files.path(QStringLiteral("source"));
    const QString destination = files.path(QStringLiteral("destination"));
    files.writeFileAtomically(source, "source");
    files.writeFileAtomically(destination, "destination");

    const FileSystemError refused = errorOf([&] { files.moveItem(source, destination); });
    EXPECT_EQ(refused, FileSystemError(FileOperation::move, source, EEXIST, destination));
    EXPECT_EQ(refused.errorDescription(),
              QStringLiteral("“source” couldn’t be moved to “destination”: File exists."));
    EXPECT_EQ(files.readFile(destination), "destination");

    files.moveItem(source, destination, ExistingDestination::replace);
    EXPECT_EQ(files.readFile(destination), "source");
    EXPECT_FALSE(files.exists(source));

    // Folders move whole.
    files.createFolder(files.path(QStringLiteral(".staging-A")));
    files.writeFileAtomically(files.path(QStringLiteral(".staging-A/0-0.blob")), "blob");
    files.moveItem(files.path(QStringLiteral(".staging-A")), files.path(QStringLiteral("A")));
    EXPECT_EQ(files.readFile(files.path(QStringLiteral("A/0-0.blob"))), "blob");
}

TEST_F(FileSystemTest, ReadErrors)
{
    const QString path = files.path(QStringLiteral("History.json"));
    EXPECT_EQ(errorOf([&] { files.readFile(path); }).errorDescription(),
              QStringLiteral("The file “History.json” couldn’t be read: No such file or "
                             "directory."));
    EXPECT_EQ(errorOf([&] { files.readFile(files.root()); }).errorNumber(), EISDIR);

    files.writeFileAtomically(path, QByteArray(100, 'x'));
    EXPECT_EQ(files.readFile(path, 100).size(), 100);
    EXPECT_EQ(errorOf([&] { files.readFile(path, 99); }).errorNumber(), EFBIG);
    EXPECT_EQ(files.fileSize(path), 100);
}

// What stands at a read's path, and whose it is, against each origin: the error number a read
// fails with (0: it reads the bytes). Judged on the file opened, never waiting on a FIFO or a
// device; the write operations that open an existing file refuse one that is not regular.
TEST_F(FileSystemTest, ReadsOpenOnlyWhatTheirOriginAllowsAndNeverWait)
{
    using test::PlantedItem;
    files.writeFileAtomically(files.path(QStringLiteral("own.json")), "own bytes");
    const QString target = files.path(QStringLiteral("targets"));
    files.createFolder(target, FolderCreation::withIntermediates, 0755);
    const struct {
        std::optional<PlantedItem> item; // none: a link to the user's own file
        int own;
        int ownBehindLinks;
        int chosen;
    } cases[] = {
        {PlantedItem::fifo, EINVAL, EINVAL, EINVAL},
        {PlantedItem::deviceLink, ELOOP, EINVAL, EINVAL},
        {std::nullopt, ELOOP, 0, 0},
        {PlantedItem::linkToAnotherUsersFile, ELOOP, EPERM, 0},
        {PlantedItem::anotherUsersFile, EPERM, EPERM, 0},
    };
    const QString path = files.path(QStringLiteral("History.json"));
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.item ? test::nameOf(*testCase.item) : "a link to an own file");
        if (testCase.item) {
            if (!test::plant(*testCase.item, path, "planted bytes", target)) {
                std::cout << "skipped: only root can hand a file to another user\n";
                continue;
            }
        } else {
            files.removeItem(path);
            ASSERT_EQ(QFile::link(files.path(QStringLiteral("own.json")), path), true);
        }
        for (const auto &[origin, expected] : {std::pair(FileOrigin::own, testCase.own),
                                               {FileOrigin::ownBehindLinks, testCase.ownBehindLinks},
                                               {FileOrigin::chosen, testCase.chosen}}) {
            SCOPED_TRACE(int(origin));
            test::FifoWaitWatch watch(path);
            int wholeError = 0;
            int partError = 0;
            try {
                EXPECT_FALSE(files.readFile(path, 1 << 20, origin).isEmpty());
            } catch (const FileSystemError &error) {
                wholeError = error.errorNumber();
            }
            try {
                EXPECT_FALSE(files.readFilePart(path, 0, 16, origin).isEmpty());
            } catch (const FileSystemError &error) {
                partError = error.errorNumber();
            }
            EXPECT_FALSE(watch.heldUp());
            EXPECT_EQ(wholeError, expected);
            EXPECT_EQ(partError, expected);
        }
    }

    // Whose the file is, said as people know them.
    if (test::plant(PlantedItem::anotherUsersFile, path, "planted bytes", target)) {
        EXPECT_EQ(errorOf([&] { files.readFile(path); }).errorDescription(),
                  QStringLiteral("The file “History.json” couldn’t be read: It belongs to another "
                                 "user, nobody (user ID 65534)."));
    }
    ASSERT_TRUE(test::plant(PlantedItem::fifo, path, {}, target));
    test::FifoWaitWatch watch(path);
    // A FIFO without a reader does not open for writing without waiting (ENXIO).
    EXPECT_EQ(errorOf([&] { files.appendToFile(path, "line\n"); }).errorNumber(), ENXIO);
    EXPECT_EQ(errorOf([&] { files.reserveSpace(path, 0, 4096); }).errorNumber(), ENXIO);
    EXPECT_FALSE(watch.heldUp());
}

TEST_F(FileSystemTest, FileTruncatedWhileBeingReadGivesAnError)
{
    const QString path = files.path(QStringLiteral("0-0.blob"));
    files.writeFileAtomically(path, QByteArray(1 << 20, 'x'));
    files.runAtStep(FileSystemStep::readData, [](const QString &file) {
        ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 1000), 0);
    });

    const FileSystemError error = errorOf([&] { files.readFile(path); });

    EXPECT_EQ(error.errorNumber(), EIO);
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The file “0-0.blob” couldn’t be read: The file was truncated while "
                             "it was being read."));
}

TEST_F(FileSystemTest, FaultsMatchPathsSkipCallsAndRepeatWhenAsked)
{
    const QString primary = files.path(QStringLiteral("History.json"));
    const QString copy = files.path(QStringLiteral("History.backup.json"));
    files.failAlways(FileSystemStep::writeData, EIO, QStringLiteral("backup"));
    files.inject({FileSystemStep::readFile, EACCES, {}, 1, false});

    files.writeFileAtomically(primary, "1");
    EXPECT_THROW(files.writeFileAtomically(copy, "1"), FileSystemError);
    EXPECT_THROW(files.writeFileAtomically(copy, "2"), FileSystemError);
    EXPECT_EQ(files.readFile(primary), "1"); // first matching read skipped
    EXPECT_EQ(errorOf([&] { files.readFile(primary); }).errorNumber(), EACCES);
    EXPECT_EQ(files.readFile(primary), "1"); // a one-time fault is used up

    EXPECT_EQ(files.callCount(FileSystemStep::writeFileAtomically), 3);
    EXPECT_EQ(files.callCount(FileSystemStep::writeFileAtomically, QStringLiteral("backup")), 2);
    EXPECT_EQ(files.callCount(FileSystemStep::renameIntoPlace), 1);
    files.clearFaults();
    files.resetCallCounts();
    files.writeFileAtomically(copy, "3");
    EXPECT_EQ(files.readFile(copy), "3");
    EXPECT_EQ(files.callCount(FileSystemStep::readFile), 1);
}

// An action may wait for another thread that takes a step meanwhile: none of the file
// system's own locks is held while it runs.
TEST_F(FileSystemTest, ActionWaitingForAStepOnAnotherThreadGoesOn)
{
    const QString waited = files.path(QStringLiteral("waited"));
    std::future<void> writing;
    std::future_status other = std::future_status::deferred;
    files.runAtStep(FileSystemStep::writeData, [&](const QString &path) {
        if (path.contains(QStringLiteral("waited")))
            return;
        writing = std::async(std::launch::async,
                             [&] { files.writeFileAtomically(waited, "other thread"); });
        // Far longer than the write takes; reached only when the other thread cannot go on.
        other = writing.wait_for(std::chrono::seconds(10));
    });
    files.writeFileAtomically(files.path(QStringLiteral("first")), "first");
    writing.get();
    EXPECT_EQ(other, std::future_status::ready);
    EXPECT_EQ(files.readFile(waited), "other thread");
}

TEST_F(FileSystemTest, PermissionsAndExistence)
{
    const QString path = files.path(QStringLiteral("file"));
    EXPECT_FALSE(files.exists(path));
    files.writeFileAtomically(path, "x");
    files.setPermissions(path, 0640);
    EXPECT_EQ(permissionsOf(path), 0640u);
    EXPECT_TRUE(files.exists(path));
    EXPECT_FALSE(files.isFolder(path));

    const QString dangling = files.path(QStringLiteral("dangling"));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dangling).constData()), 0);
    EXPECT_TRUE(files.exists(dangling));
    EXPECT_EQ(errorOf([&] { files.fileSize(dangling); }).errorDescription(),
              QStringLiteral("The attributes of “dangling” couldn’t be read: No such file or "
                             "directory."));
    EXPECT_EQ(errorOf([&] { files.setPermissions(dangling, 0600); }).operation(),
              FileOperation::setPermissions);
}

TEST_F(FileSystemTest, FolderSyncSucceedsOnAFolderAndReportsAMissingOne)
{
    files.createFolder(files.path(QStringLiteral("folder")));
    EXPECT_NO_THROW(files.syncFolder(files.path(QStringLiteral("folder"))));
    EXPECT_EQ(files.callCount(FileSystemStep::syncFolderEntries), 1);
    const FileSystemError error =
        errorOf([&] { files.syncFolder(files.path(QStringLiteral("missing"))); });
    EXPECT_EQ(error.operation(), FileOperation::syncFolder);
    EXPECT_EQ(error.errorNumber(), ENOENT);
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The folder “missing” couldn’t be written to disk: No such file or "
                             "directory."));
}

TEST_F(FileSystemTest, TemporaryFilesOfAtomicWritesAreRecognisedByName)
{
    // A write that never reaches its rename leaves its temporary file behind.
    files.failNext(FileSystemStep::renameIntoPlace, EIO);
    files.runAtStep(FileSystemStep::renameIntoPlace, [&](const QString &) {
        const QStringList names = files.listFolder(files.root());
        ASSERT_EQ(names.size(), 1);
        EXPECT_TRUE(isAtomicWriteLeftover(names[0], QStringLiteral("History.json")));
        EXPECT_FALSE(isAtomicWriteLeftover(names[0], QStringLiteral("History")));
    });
    EXPECT_THROW(files.writeFileAtomically(files.path(QStringLiteral("History.json")), "x"),
                 FileSystemError);
    EXPECT_FALSE(isAtomicWriteLeftover(QStringLiteral("History.json"), "History.json"));
    EXPECT_FALSE(isAtomicWriteLeftover(QStringLiteral(".History.json.tmp-1234567"),
                                       QStringLiteral("History.json")));
}

struct ContainmentCase {
    const char *path;
    const char *root;
    bool inside;
};

TEST(PathContainmentTest, AbsolutePathsInsideARoot)
{
    const ContainmentCase cases[] = {
        {"/data/History/Blobs/A/0-0.blob", "/data/History", true},
        {"/data/History/Blobs/A/0-0.blob", "/data/History/", true},
        {"/data/History/./Blobs/../Blobs/x", "/data/History", true},
        {"/data/History", "/data/History", false},
        {"/data/History/", "/data/History", false},
        {"/data/History/Blobs/../../etc", "/data/History", false},
        {"/data/History2/x", "/data/History", false},
        {"/data/HistoryBlobs", "/data/History/", false},
        {"/etc/passwd", "/data/History", false},
        {"/../data/History/x", "/data/History", false},
        {"relative/x", "/data/History", false},
        {"/anything", "/", true},
    };
    for (const ContainmentCase &c : cases) {
        EXPECT_EQ(isPathInsideFolder(QString::fromUtf8(c.path), QString::fromUtf8(c.root)),
                  c.inside)
            << c.path << " in " << c.root;
    }
}

TEST(PathContainmentTest, PathsHoldingANulAreNeverInside)
{
    // The system stops reading a path at a NUL, so it would open another file than the one
    // checked: here /etc/passwd for a text that resolves into the root.
    const QString hidden = QStringLiteral("/data/History/../../etc/passwd") + QChar::Null +
                           QStringLiteral("/../../data/History/Blobs/x");
    EXPECT_FALSE(isPathInsideFolder(hidden, QStringLiteral("/data/History")));
    EXPECT_EQ(resolvedPathInsideFolder(QStringLiteral("/data/History"),
                                       QStringLiteral("Blobs/x") + QChar::Null),
              std::nullopt);
    EXPECT_FALSE(isPathInsideFolder(QStringLiteral("/data/History/x"),
                                    QStringLiteral("/data/History") + QChar::Null));
}

TEST(PathContainmentTest, RelativePathsResolvedAgainstARoot)
{
    const QString root = QStringLiteral("/data/History");
    EXPECT_EQ(resolvedPathInsideFolder(root, QStringLiteral("Blobs/A/0-0.blob")),
              QStringLiteral("/data/History/Blobs/A/0-0.blob"));
    EXPECT_EQ(resolvedPathInsideFolder(root + u'/', QStringLiteral("Blobs/./A/0-0.blob")),
              QStringLiteral("/data/History/Blobs/A/0-0.blob"));
    for (const char *escape :
         {"Blobs/../../secret", "../History2/x", "/etc/passwd", "", ".", "Blobs/.."}) {
        EXPECT_EQ(resolvedPathInsideFolder(root, QString::fromUtf8(escape)), std::nullopt)
            << escape;
    }
}

} // namespace
} // namespace pellora
