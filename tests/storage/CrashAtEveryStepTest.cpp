// The history stopped at every step of every save, by a crash and by a power cut: reopened, it
// is the history as the last change returned it, or with the change under way, never anything
// else (no change is returned before it is on disk, also while the journal is being folded into
// the manifest meanwhile): what was deleted stays deleted, pins, edits and uses stay as last
// made, and no clip is listed without its files. The newest clips a start shows before reading
// the history are that history too.
#include "StorageTestSupport.h"

#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/Json.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace pellora {
namespace {

// A file or a folder tree as it is on disk, to put back.
struct Item {
    bool isFolder = false;
    QByteArray bytes;
    std::map<QString, Item> children;

    static std::optional<Item> at(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return std::nullopt;
        Item item;
        if (info.isDir()) {
            item.isFolder = true;
            // Another thread may be deleting what is listed: what is gone by the time it is
            // read is left out, as a crash at that moment would leave it.
            for (const QString &name :
                 QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (std::optional<Item> child = at(path + u'/' + name))
                    item.children[name] = std::move(*child);
            }
        } else {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                item.bytes = file.readAll();
        }
        return item;
    }

    void writeTo(const QString &path) const
    {
        if (isFolder) {
            QDir().mkpath(path);
            for (const auto &[name, child] : children)
                child.writeTo(path + u'/' + name);
            return;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
};

void replaceWith(const QString &path, const std::optional<Item> &item)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    if (item)
        item->writeTo(path);
}

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/'));
}

qint64 roundedUpToBlocks(qint64 size, qint64 block)
{
    return (size + block - 1) / block * block;
}

// The POSIX file system over a temporary folder, which takes two pictures of the folder at
// every step that changes the disk, before the step: as a crash (kill -9) leaves it, every call
// made so far done, and as a power cut leaves it, where what was never made durable is undone:
// a rename, a deletion, a new file or folder whose folder was not synced since, bytes appended
// but not yet synced (a torn line), and the bytes of new files written but not yet synced
// (found empty).
class PictureTakingFileSystem final : public PosixFileSystem {
public:
    struct Picture {
        QString crash;
        QString powerCut;
        // What the test was doing when it was taken.
        int operation = 0;
    };

    QString root() const { return m_folder.path(); }

    // Takes the pictures from now on; at each step operation() says what the test is doing.
    void start(const std::atomic<int> &operation) { m_operation = &operation; }
    void stop() { m_operation = nullptr; }
    std::vector<Picture> pictures() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pictures;
    }

    void createFolder(const QString &path, FolderCreation creation, unsigned permissions) override
    {
        {
            const std::lock_guard lock(m_mutex);
            QString current = QDir::cleanPath(path);
            QStringList missing;
            while (!QFileInfo::exists(current) && current.startsWith(root() + u'/')) {
                missing.prepend(current);
                current = folderOf(current);
            }
            for (const QString &folder : missing)
                m_undo.push_back({folderOf(folder), folder, std::nullopt});
        }
        PosixFileSystem::createFolder(path, creation, permissions);
    }

    void moveItem(const QString &source, const QString &destination,
                  ExistingDestination existing) override
    {
        {
            const std::lock_guard lock(m_mutex);
            // What is not durable inside a folder moves with it: its names, unsynced in the
            // folder, and its files' bytes, unsynced.
            const QString inside = source + u'/';
            const auto moved = [&](QString &path) {
                if (path == source || path.startsWith(inside))
                    path = destination + path.mid(source.size());
            };
            for (Undo &undo : m_undo) {
                moved(undo.folder);
                moved(undo.path);
            }
            for (QString &path : m_unsyncedFiles)
                moved(path);
            m_undo.push_back({folderOf(source), source, Item::at(source)});
            m_undo.push_back({folderOf(destination), destination, Item::at(destination)});
        }
        PosixFileSystem::moveItem(source, destination, existing);
    }

    void removeItem(const QString &path) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_undo.push_back({folderOf(path), path, Item::at(path)});
        }
        PosixFileSystem::removeItem(path);
    }

    // From now on the disk has room for so many more steps that take space (a file's bytes, a
    // new folder, space allocated ahead, bytes appended past the space allocated to the file),
    // and the steps after them fail with ENOSPC; a negative count: room for everything.
    void leaveRoomFor(int steps)
    {
        const std::lock_guard lock(m_mutex);
        m_room = steps;
        m_ranOutOfRoom = false;
    }
    bool ranOutOfRoom() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ranOutOfRoom;
    }

    void appendToFile(const QString &path, const QByteArray &bytes, unsigned permissions) override
    {
        // Only space allocated ahead counts, not what is left of the file's last block: the
        // disk is full to the byte.
        struct stat status;
        const bool fitsTheSpaceAllocated =
            ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
            qint64(status.st_blocks) * 512 - roundedUpToBlocks(status.st_size, status.st_blksize) >=
                bytes.size();
        if (!fitsTheSpaceAllocated && takesTheLastRoom())
            throw FileSystemError(FileOperation::write, path, ENOSPC);
        const bool created = !QFileInfo::exists(path);
        {
            const std::lock_guard lock(m_mutex);
            if (created)
                m_undo.push_back({folderOf(path), path, std::nullopt});
            m_appending = Append{path, QFileInfo(path).size(), bytes.size()};
        }
        PosixFileSystem::appendToFile(path, bytes, permissions);
        const std::lock_guard lock(m_mutex);
        m_appending.reset();
        if (created)
            synced(folderOf(path));
    }

protected:
    int injectedError(FileSystemStep step, const QString &path) const override
    {
        const std::lock_guard lock(m_mutex);
        switch (step) {
        case FileSystemStep::writeData:
        case FileSystemStep::createFolder:
            takePictures(step);
            return takesTheLastRoom() ? ENOSPC : 0;
        case FileSystemStep::reserveSpace:
            return takesTheLastRoom() ? ENOSPC : 0;
        case FileSystemStep::newFile:
            takePictures(step);
            if (takesTheLastRoom())
                return ENOSPC;
            m_undo.push_back({folderOf(path), path, std::nullopt});
            m_unsyncedFiles.push_back(path);
            break;
        case FileSystemStep::syncNewFiles:
            takePictures(step);
            std::erase_if(m_unsyncedFiles,
                          [&](const QString &file) { return folderOf(file) == path; });
            break;
        case FileSystemStep::syncFile:
        case FileSystemStep::moveItem:
        case FileSystemStep::removeItem:
        case FileSystemStep::appendToFile:
        case FileSystemStep::appendData:
            takePictures(step);
            break;
        case FileSystemStep::renameIntoPlace:
            takePictures(step);
            m_undo.push_back({folderOf(path), path, Item::at(path)});
            break;
        case FileSystemStep::syncFolder:
            takePictures(step);
            synced(folderOf(path));
            break;
        case FileSystemStep::syncFolderEntries:
            takePictures(step);
            synced(QDir::cleanPath(path));
            break;
        default:
            break;
        }
        return 0;
    }

private:
    struct Undo {
        QString folder;
        QString path;
        std::optional<Item> previous;
    };
    struct Append {
        QString path;
        qint64 sizeBefore = 0;
        qsizetype bytes = 0;
    };

    // Whether the disk is full now: a step that takes space uses up the room left.
    bool takesTheLastRoom() const
    {
        const std::lock_guard lock(m_mutex);
        if (m_room < 0)
            return false;
        if (m_room == 0) {
            m_ranOutOfRoom = true;
            return true;
        }
        --m_room;
        return false;
    }

    void synced(const QString &folder) const
    {
        std::erase_if(m_undo, [&](const Undo &undo) { return undo.folder == folder; });
    }

    void takePictures(FileSystemStep step) const
    {
        const std::atomic<int> *operation = m_operation.load();
        if (!operation)
            return;
        const QString number = QString::number(m_pictures.size());
        Picture picture{m_pictures_folder.filePath(QStringLiteral("crash-") + number),
                        m_pictures_folder.filePath(QStringLiteral("power-") + number),
                        operation->load()};
        const std::optional<Item> now = Item::at(root() + QStringLiteral("/History"));
        if (now) {
            now->writeTo(picture.crash);
            now->writeTo(picture.powerCut);
        }
        const auto inPowerCut = [&](const QString &path) {
            return picture.powerCut + path.mid(root().size() + QStringLiteral("/History").size());
        };
        for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
            replaceWith(inPowerCut(undo->path), undo->previous);
        for (const QString &file : m_unsyncedFiles) {
            if (QFileInfo::exists(inPowerCut(file)))
                QFile::resize(inPowerCut(file), 0);
        }
        if (m_appending && step == FileSystemStep::appendData) {
            // Written, not yet synced: half of it reached the disk.
            QFile::resize(inPowerCut(m_appending->path),
                          m_appending->sizeBefore + m_appending->bytes / 2);
        }
        m_pictures.push_back(picture);
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_picturesFolder;
    QDir m_pictures_folder{m_picturesFolder.path()};
    mutable std::recursive_mutex m_mutex;
    mutable std::vector<Undo> m_undo;
    // New files whose bytes were written and not yet synced.
    mutable std::vector<QString> m_unsyncedFiles;
    std::optional<Append> m_appending;
    std::atomic<const std::atomic<int> *> m_operation = nullptr;
    mutable std::vector<Picture> m_pictures;
    mutable int m_room = -1;
    mutable bool m_ranOutOfRoom = false;
};

// What the test checks of a history: its clips in order, each with every stored field.
using Listing = QList<StoredClip>;

Listing listingOf(const StoredManifest &manifest)
{
    return manifest.clips;
}

// The titles of the clips in the history folder that are listed without every one of their
// files whole, joined with ", ".
std::string clipsWithoutTheirFiles(const QString &folder, const StoredManifest &manifest)
{
    QStringList titles;
    for (const StoredClip &clip : manifest.clips) {
        for (const StoredPayloadItem &item : clip.items) {
            for (const StoredRepresentation &representation : item.representations) {
                const QFileInfo file(folder + u'/' + representation.relativePath.toString());
                if ((!file.exists() || file.size() != representation.byteCount) &&
                    !titles.contains(clip.title))
                    titles.append(clip.title.left(20));
            }
        }
    }
    return titles.join(QStringLiteral(", ")).toStdString();
}

class PicturedHistory : public ::testing::Test {
protected:
    PictureTakingFileSystem fileSystem;
    ManualClock clock;

    QString rootPath() const { return fileSystem.root() + QStringLiteral("/History"); }

    // Reopens the history of every picture: it must be the one saved before the picture's
    // operation (states[operation - 1]) or the one being saved (states[operation]), with every
    // clip's files, and what a start shows first of it must be that history. Returns how many
    // pictures showed their newest clips first.
    int expectEveryPictureHoldsASavedHistory(const std::vector<Listing> &states)
    {
        const std::vector<PictureTakingFileSystem::Picture> pictures = fileSystem.pictures();
        int checked = 0;
        int shownFirstCount = 0;
        for (const PictureTakingFileSystem::Picture &picture : pictures) {
            for (const QString &folder : {picture.crash, picture.powerCut}) {
                SCOPED_TRACE(folder.toStdString() + " during change " +
                             std::to_string(picture.operation));
                PosixFileSystem files;
                // What a start shows before it has read the history: the history itself, or
                // nothing.
                const std::optional<ClipboardHistoryStore::NewestClips> shownFirst =
                    ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(folder), files,
                                                           storagetest::unlimited(), clock.now());
                std::unique_ptr<ClipboardHistoryStore> reopened;
                EXPECT_NO_THROW(reopened = std::make_unique<ClipboardHistoryStore>(
                                    QUrl::fromLocalFile(folder), files, clock));
                if (!reopened)
                    return shownFirstCount;
                const Listing listing = listingOf(reopened->manifest());
                const Listing &saved = states[std::size_t(picture.operation) - 1];
                const Listing &saving = states[std::size_t(picture.operation)];
                EXPECT_TRUE(listing == saved || listing == saving)
                    << "a history that was never saved: " << listing.size() << " clips";
                EXPECT_EQ(clipsWithoutTheirFiles(folder, reopened->manifest()), "")
                    << "clips without their files";
                if (shownFirst) {
                    ++shownFirstCount;
                    EXPECT_EQ(shownFirst->clips, reopened->listClips())
                        << "the newest clips shown first are not the history's";
                    EXPECT_EQ(shownFirst->clipCount, reopened->manifest().clips.size());
                }
                ++checked;
                if (::testing::Test::HasFailure())
                    return shownFirstCount;
            }
        }
        EXPECT_EQ(checked, int(pictures.size()) * 2);
        return shownFirstCount;
    }
};

class CrashAtEveryStep : public PicturedHistory, public ::testing::WithParamInterface<bool> {};

TEST_P(CrashAtEveryStep, ReopenedHistoryIsTheLastSavedOrTheOneBeingSaved)
{
    const bool inBackground = GetParam();
    std::atomic<int> operation = 0;
    std::vector<Listing> states{{}};
    auto store =
        std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(rootPath()), fileSystem, clock);
    if (inBackground)
        store->saveInBackground({});
    fileSystem.start(operation);

    const auto record = [&](const QString &text, const HistoryLimits &limits) {
        clock.advance(1);
        return store
            ->record(storagetest::textItem(text, clock.now()), limits, storagetest::largeLimit,
                     storagetest::largeLimit)
            .clip.id();
    };
    const HistoryLimits unlimited = storagetest::unlimited();
    // Larger than the journal may grow: written whole.
    const QString large(70 * 1024, u'x');
    QUuid password, note;
    // A clip of a few files is synced file by file, one of many with the whole file system.
    const auto recordFiles = [&](qsizetype count) {
        clock.advance(1);
        store->record(storagetest::fileListItem(count, clock.now()), unlimited,
                      storagetest::largeLimit, storagetest::largeLimit);
    };
    const std::vector<std::function<void()>> operations{
        [&] { note = record(QStringLiteral("note"), unlimited); },
        [&] { recordFiles(3); },
        [&] { recordFiles(12); },
        [&] { password = record(QStringLiteral("password"), unlimited); },
        [&] { store->setPinned(note, true); },
        [&] { record(QStringLiteral("three"), unlimited); },
        [&] { store->removeClip(password); },
        [&] { record(large, unlimited); },
        [&] { store->setPinned(note, false); },
        [&] { record(QStringLiteral("note"), unlimited); }, // copied again: to the front
        [&] { record(QStringLiteral("five"), {.maximumItemCount = 3}); },
        [&] { store->clearClips(HistoryClearRange::allUnpinned, clock.now()); },
        [&] { record(QStringLiteral("seven"), unlimited); },
        [&] { store->setPinned(store->manifest().clips.first().id, true); },
        [&] { record(large + u'y', unlimited); },
        [&] { store->removeClip(store->manifest().clips.first().id); },
        [&] { store->markUsed(note, clock.now()); },
        [&] {
            store->updateDetails(note, QStringLiteral("Note"), QStringLiteral("a note"),
                                 QStringLiteral("edited"));
        },
        [&] { record(large + u'z', unlimited); },
        [&] {
            store->updateTitleAndSnippet(note, QStringLiteral("Sig"),
                                         SnippetDefinition{.keyword = QStringLiteral(";sig")});
        },
        [&] {
            clock.advance(1);
            store->importClips({storagetest::textItem(QStringLiteral("imported"), clock.now()),
                                storagetest::textItem(QStringLiteral("seven"), clock.now())},
                               storagetest::largeLimit, storagetest::largeLimit);
        },
        [&] { store->applyStorageLimits({.maximumItemCount = 2}, clock.now()); },
    };
    // No change waits for another's save: a fold of the journal may run under the next ones.
    for (const auto &change : operations) {
        ++operation;
        change();
        states.push_back(listingOf(store->manifest()));
    }
    // The end of the program folds the journal into the manifest.
    ++operation;
    store.reset();
    states.push_back(states.back());
    fileSystem.stop();

    ASSERT_GT(fileSystem.pictures().size(), operations.size() * 3);
    const int shownFirstCount = expectEveryPictureHoldsASavedHistory(states);
    EXPECT_GT(shownFirstCount, int(fileSystem.pictures().size()) / 2)
        << "the newest clips were hardly ever shown first";
}

// A clear on a disk that fills up at each of its steps that take space, beside a journal that
// holds lines or only its header (just folded into the manifest): refused with every clip and
// every file in place, or done; stopped at any step by a crash or by a power cut, the history
// reopens as it was before the clear, or, unless the clear was refused, after it, every clip
// with its files.
class ClearOnAFullDisk : public ::testing::TestWithParam<bool> {};

TEST_P(ClearOnAFullDisk, IsRefusedWithEveryFileInPlaceOrDone)
{
    const bool journalHoldsLines = GetParam();
    int refusals = 0;
    for (int room = 0; room < 40; ++room) {
        SCOPED_TRACE(testing::Message() << "room for " << room << " steps");
        PictureTakingFileSystem files;
        ManualClock clock;
        const QString root = files.root() + QStringLiteral("/History");
        auto store =
            std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(root), files, clock);
        store->saveInBackground({});
        const auto record = [&](const QString &text) {
            clock.advance(1);
            return store
                ->record(storagetest::textItem(text, clock.now()), storagetest::unlimited(),
                         storagetest::largeLimit, storagetest::largeLimit)
                .clip.id();
        };
        record(QStringLiteral("one"));
        store->setPinned(record(QStringLiteral("pinned")), true);
        // Larger than the journal may grow: folded into the manifest at once.
        record(QString(70 * 1024, u'x'));
        store->waitUntilSaved();
        if (journalHoldsLines) {
            record(QStringLiteral("four"));
            record(QStringLiteral("five"));
        }
        const StoredManifest before = store->manifest();
        StoredManifest cleared = before;
        cleared.clips.removeIf([](const StoredClip &clip) { return !clip.pinned(); });

        std::atomic<int> operation = 1;
        files.start(operation);
        files.leaveRoomFor(room);
        bool refused = false;
        try {
            store->clearClips(HistoryClearRange::allUnpinned, clock.now());
        } catch (const HistoryStoreError &) {
            refused = true;
        }
        store->waitUntilSaved();
        files.stop();
        const bool ranOutOfRoom = files.ranOutOfRoom();
        files.leaveRoomFor(-1);
        refusals += refused ? 1 : 0;
        EXPECT_EQ(listingOf(store->manifest()), listingOf(refused ? before : cleared));
        EXPECT_EQ(clipsWithoutTheirFiles(root, store->manifest()), "");

        for (const PictureTakingFileSystem::Picture &picture : files.pictures()) {
            for (const QString &folder : {picture.crash, picture.powerCut}) {
                SCOPED_TRACE(folder.toStdString());
                PosixFileSystem plain;
                std::unique_ptr<ClipboardHistoryStore> reopened;
                ASSERT_NO_THROW(reopened = std::make_unique<ClipboardHistoryStore>(
                                    QUrl::fromLocalFile(folder), plain, clock));
                const Listing listing = listingOf(reopened->manifest());
                EXPECT_TRUE(listing == listingOf(before) ||
                            (!refused && listing == listingOf(cleared)))
                    << "a history that was never saved: " << listing.size() << " clips";
                EXPECT_EQ(clipsWithoutTheirFiles(folder, reopened->manifest()), "")
                    << "clips without their files";
            }
        }
        store.reset();
        if (::testing::Test::HasFailure() || !ranOutOfRoom)
            break;
    }
    EXPECT_EQ(refusals, 0) << "the journal's reserve takes a clear's line on a full disk";
}

INSTANTIATE_TEST_SUITE_P(Journal, ClearOnAFullDisk, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("HoldingLines")
                                               : std::string("JustFolded");
                         });

INSTANTIATE_TEST_SUITE_P(Saving, CrashAtEveryStep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("InTheBackground")
                                               : std::string("Synchronously");
                         });

// A session that changes nothing in a history an earlier version wrote (its manifest names no
// generation, and a newest-clips file cut short lies beside it) writes the history whole in the
// background, so that the next start shows the newest clips first. Stopped at any step, the
// history is the one it was, and a start shows no newest clips but that history's.
TEST_F(PicturedHistory, AQuietSessionWritesTheNewestClipsWithoutLosingAnything)
{
    {
        ClipboardHistoryStore seeded(QUrl::fromLocalFile(rootPath()), fileSystem, clock);
        for (int index = 0; index < 5; ++index) {
            clock.advance(1);
            seeded.record(storagetest::textItem(QStringLiteral("clip %1").arg(index), clock.now()),
                          storagetest::unlimited(), storagetest::largeLimit,
                          storagetest::largeLimit);
        }
        seeded.setPinned(seeded.manifest().clips.at(3).id, true);
    }
    StoredManifest earlier = readSavedHistory(rootPath());
    earlier.generation.reset();
    earlier.foldedJournal.reset();
    for (const char *name : {"/History.json", "/History.backup.json"})
        fileSystem.writeFileAtomically(rootPath() + QLatin1String(name), earlier.encoded());
    const QString newestPath = rootPath() + QStringLiteral("/History.newest.json");
    const QByteArray newest = fileSystem.readFile(newestPath, 1 << 20);
    fileSystem.writeFileAtomically(newestPath, newest.first(newest.size() / 2));

    std::atomic<int> operation = 1;
    fileSystem.start(operation);
    {
        ClipboardHistoryStore store(QUrl::fromLocalFile(rootPath()), fileSystem, clock);
        store.saveInBackground({});
    }
    fileSystem.stop();

    ASSERT_GT(fileSystem.pictures().size(), 3u);
    const int shownFirstCount =
        expectEveryPictureHoldsASavedHistory({earlier.clips, earlier.clips});
    EXPECT_GT(shownFirstCount, 0) << "the newest clips were never written";
    PosixFileSystem files;
    EXPECT_TRUE(ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(rootPath()), files,
                                                       storagetest::unlimited(), clock.now()));
}

} // namespace
} // namespace pellora
