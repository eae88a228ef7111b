// The history stopped at every step of every save, by a crash and by a power cut: reopened, it
// is the history as the last change returned it, or with the change under way, never anything
// else (no change is returned before it is on disk, also while the journal is being folded into
// the manifest meanwhile): what was deleted stays deleted, pins, edits and uses stay as last
// made, and no clip is listed without its files or with a file in its folder that its records do
// not name. The newest clips a start shows before reading the history are that history too.
#include "StorageTestSupport.h"

#include "platform/filesystem/PosixFileSystem.h"
#include "platform/image/ImageFixtures.h"
#include "platform/json/Json.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <tuple>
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
                // A file of its own holds the bytes alone; one shared with the clip's other
                // representations holds them from the offset on.
                const std::int64_t end =
                    representation.offset.value_or(0) + representation.byteCount;
                const bool holdsThem = representation.offset ? file.size() >= end
                                                             : file.size() == end;
                if ((!file.exists() || !holdsThem) && !titles.contains(clip.title))
                    titles.append(clip.title.left(20));
            }
        }
    }
    return titles.join(QStringLiteral(", ")).toStdString();
}

// The files in the folders of the clips of the history in folder that no record names (a search
// text's file a change replaced, a temporary file of a write), as "<clip folder>/<name>",
// joined with ", ".
std::string filesNamedByNoRecord(const QString &folder, const StoredManifest &manifest)
{
    QStringList leftovers;
    for (const StoredClip &clip : manifest.clips) {
        const QString clipFolder = QStringLiteral("Blobs/") + json::uuidString(clip.id);
        QStringList names = QDir(folder + u'/' + clipFolder)
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot);
        const auto named = [&](const RelativePath &path) {
            names.removeAll(path.toString().mid(clipFolder.size() + 1));
        };
        for (const StoredPayloadItem &item : clip.items) {
            for (const StoredRepresentation &representation : item.representations)
                named(representation.relativePath);
        }
        if (clip.searchIndexFile)
            named(clip.searchIndexFile->relativePath);
        for (const QString &name : std::as_const(names))
            leftovers.append(clipFolder + u'/' + name);
    }
    return leftovers.join(QStringLiteral(", ")).toStdString();
}

// The history as it is reopened from folder after a crash or a power cut there: one of the
// histories, every clip with its files and no file its records do not name. None when it
// cannot be opened.
std::unique_ptr<ClipboardHistoryStore> reopenedAsOneOf(const QString &folder, FileSystem &files,
                                                       const Clock &clock,
                                                       const std::vector<Listing> &histories)
{
    std::unique_ptr<ClipboardHistoryStore> reopened;
    EXPECT_NO_THROW(reopened = std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(folder),
                                                                       files, clock));
    if (!reopened)
        return nullptr;
    const Listing listing = listingOf(reopened->manifest());
    EXPECT_TRUE(std::find(histories.cbegin(), histories.cend(), listing) != histories.cend())
        << "a history that was never saved: " << listing.size() << " clips";
    EXPECT_EQ(clipsWithoutTheirFiles(folder, reopened->manifest()), "")
        << "clips without their files";
    // The files crashes left in the clips' folders are deleted off the opener's thread.
    reopened->waitUntilSaved();
    EXPECT_EQ(filesNamedByNoRecord(folder, reopened->manifest()), "")
        << "files left in clip folders";
    return reopened;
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
                const std::size_t operation = std::size_t(picture.operation);
                const std::unique_ptr<ClipboardHistoryStore> reopened = reopenedAsOneOf(
                    folder, files, clock, {states[operation - 1], states[operation]});
                if (!reopened)
                    return shownFirstCount;
                if (shownFirst) {
                    ++shownFirstCount;
                    EXPECT_EQ(shownFirst->clips,
                              storagetest::shownBeforeTheWholeHistory(*reopened))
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
    QUuid password, note, longText;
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
        [&] { longText = record(large + u'z', unlimited); },
        // A long text's search text changed: written to a file of its own beside the one the
        // saved history names, which goes once no saved record names it; then changed back,
        // naming the first file again.
        [&] {
            store->updateDetails(longText, large + u'z', QStringLiteral("a note"), std::nullopt);
        },
        [&] { store->markUsed(note, clock.now()); },
        [&] { store->updateDetails(longText, large + u'z', std::nullopt, std::nullopt); },
        [&] {
            store->updateTitleAndSnippet(note, QStringLiteral("Sig"),
                                         SnippetDefinition{.folder = std::nullopt,
                                                           .keyword = QStringLiteral(";sig"),
                                                           .templateText = {}});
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

// The folders in "Blobs" of the history in folder that none of its clips lists.
std::string foldersOfNoClip(const QString &folder, const StoredManifest &manifest)
{
    QStringList names = QDir(folder + QStringLiteral("/Blobs"))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const StoredClip &clip : manifest.clips)
        names.removeAll(json::uuidString(clip.id));
    return names.join(QStringLiteral(", ")).toStdString();
}

// The history in folder, reopened: the history given, every clip with its files, and once the
// folders of clips it does not list are deleted, no other folder in "Blobs".
void expectReopensAs(const QString &folder, const Clock &clock, const Listing &history)
{
    PosixFileSystem plain;
    const std::unique_ptr<ClipboardHistoryStore> reopened =
        reopenedAsOneOf(folder, plain, clock, {history});
    if (!reopened)
        return;
    reopened->waitUntilSaved();
    EXPECT_EQ(foldersOfNoClip(folder, reopened->manifest()), "") << "leftover clip folders";
}

// A history of a few clips (one pinned, one larger than the journal may grow) saved in the
// background as the program saves it, on a disk that fills up during one change: its journal
// holds lines, or only its header (just folded into the manifest).
class HistoryOnAFullDisk {
public:
    PictureTakingFileSystem files;
    ManualClock clock;
    const QString root = files.root() + QStringLiteral("/History");
    std::unique_ptr<ClipboardHistoryStore> store =
        std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(root), files, clock);

    explicit HistoryOnAFullDisk(bool journalHoldsLines)
    {
        store->saveInBackground({});
        record(QStringLiteral("one"));
        store->setPinned(record(QStringLiteral("pinned")), true);
        // Folded into the manifest at once.
        record(QString(70 * 1024, u'x'));
        store->waitUntilSaved();
        if (journalHoldsLines) {
            record(QStringLiteral("four"));
            record(QStringLiteral("five"));
        }
        const QByteArray journal = files.readFile(root + QStringLiteral("/History.journal"));
        EXPECT_EQ(ManifestJournal::read(journal).lineCount() > 0, journalHoldsLines);
    }

    QUuid record(const QString &text)
    {
        clock.advance(1);
        return store
            ->record(storagetest::textItem(text, clock.now()), storagetest::unlimited(),
                     storagetest::largeLimit, storagetest::largeLimit)
            .clip.id();
    }

    // Runs the change, with its saving in the background, on a disk with room for so many
    // steps that take space, taking pictures of the disk at every step; then gives the room
    // back. Returns the store's error that refused the change (any other is a failure).
    std::optional<HistoryStoreError> change(int room, const std::function<void()> &change)
    {
        std::atomic<int> operation = 1;
        files.start(operation);
        files.leaveRoomFor(room);
        std::optional<HistoryStoreError> refusal;
        try {
            change();
        } catch (const HistoryStoreError &error) {
            refusal = error;
        } catch (const std::exception &error) {
            ADD_FAILURE() << "refused with an error of no case of the store's: " << error.what();
            refusal = HistoryStoreError::cannotWriteManifest(QString::fromUtf8(error.what()));
        }
        store->waitUntilSaved();
        files.stop();
        m_ranOutOfRoom = files.ranOutOfRoom();
        files.leaveRoomFor(-1);
        return refusal;
    }
    bool ranOutOfRoom() const { return m_ranOutOfRoom; }

    // Every picture taken, reopened as a crash and as a power cut leave it, holds one of the
    // histories, every clip with its files.
    void expectEveryPictureHoldsOneOf(const std::vector<Listing> &histories) const
    {
        for (const PictureTakingFileSystem::Picture &picture : files.pictures()) {
            for (const QString &folder : {picture.crash, picture.powerCut}) {
                SCOPED_TRACE(folder.toStdString());
                PosixFileSystem plain;
                reopenedAsOneOf(folder, plain, clock, histories);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }

    // The disk as it is now, reopened as after a crash: see expectReopensAs.
    void expectReopensNowAs(const Listing &history) const
    {
        QTemporaryDir copy;
        const QString folder = copy.filePath(QStringLiteral("History"));
        if (const std::optional<Item> now = Item::at(root))
            now->writeTo(folder);
        expectReopensAs(folder, clock, history);
    }

private:
    bool m_ranOutOfRoom = false;
};

// Runs attempt(room), on a history of its own each time, with room for 0, 1, 2... steps, until
// the change no longer runs out of room (attempt returns whether it did).
void forEachRoomUntilTheChangeFits(const std::function<bool(int room)> &attempt)
{
    constexpr int mostRoom = 80;
    for (int room = 0; room < mostRoom; ++room) {
        SCOPED_TRACE(testing::Message() << "room for " << room << " steps");
        if (!attempt(room) || ::testing::Test::HasFailure())
            return;
    }
    ADD_FAILURE() << "the change still runs out of room with room for " << mostRoom << " steps";
}

// A clear on a disk that fills up at each of its steps that take space, beside a journal that
// holds lines or only its header: refused with every clip and every file in place, or done;
// stopped at any step by a crash or by a power cut, the history reopens as it was before the
// clear, or, unless the clear was refused, after it, every clip with its files.
class ClearOnAFullDisk : public ::testing::TestWithParam<bool> {};

TEST_P(ClearOnAFullDisk, IsRefusedWithEveryFileInPlaceOrDone)
{
    int refusals = 0;
    forEachRoomUntilTheChangeFits([&](int room) {
        HistoryOnAFullDisk history(GetParam());
        ClipboardHistoryStore &store = *history.store;
        const StoredManifest before = store.manifest();
        StoredManifest cleared = before;
        cleared.clips.removeIf([](const StoredClip &clip) { return !clip.pinned(); });

        const bool refused =
            history
                .change(
                    room,
                    [&] { store.clearClips(HistoryClearRange::allUnpinned, history.clock.now()); })
                .has_value();
        refusals += refused ? 1 : 0;
        EXPECT_EQ(listingOf(store.manifest()), listingOf(refused ? before : cleared));
        EXPECT_EQ(clipsWithoutTheirFiles(history.root, store.manifest()), "");
        history.expectEveryPictureHoldsOneOf(refused ? std::vector{before.clips}
                                                     : std::vector{before.clips, cleared.clips});
        return history.ranOutOfRoom();
    });
    EXPECT_EQ(refusals, 0) << "the journal's reserve takes a clear's line on a full disk";
}

INSTANTIATE_TEST_SUITE_P(Journal, ClearOnAFullDisk, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("HoldingLines")
                                               : std::string("JustFolded");
                         });

// What a copy puts on the clipboard: one file's worth, several files, or more than the journal
// may hold (written whole by a fold at once).
struct CopyShape {
    const char *name;
    ClipboardItem (*item)(Date copied);
};

void PrintTo(const CopyShape &shape, std::ostream *stream)
{
    *stream << shape.name;
}

const CopyShape copyShapes[] = {
    {"ShortText",
     [](Date copied) { return storagetest::textItem(QStringLiteral("copy"), copied); }},
    {"ImageWithText",
     [](Date copied) {
         return storagetest::itemWithRepresentations(
             {{PasteboardType::png, imagefixtures::encoded(imagefixtures::samplePicture(), "PNG")},
              {PasteboardType::string, QByteArrayLiteral("a caption")}},
             copied);
     }},
    {"ThreeFiles",
     [](Date copied) { return storagetest::fileListItem(3, copied, QStringLiteral("copy")); }},
    {"LargerThanTheJournal",
     [](Date copied) { return storagetest::textItem(QString(80 * 1024, u'c'), copied); }},
};

// A copy on a disk that fills up at each of its steps that take space in turn, staged and
// committed as the program records a capture, beside a journal that holds lines or only its
// header: refused with the store's error for a disk that refuses the write, the history as it
// was and no folder of the copy left once it is reopened, or done, the copy first with all its
// files; stopped at any step by a crash or by a power cut, the history reopens as it was before
// the copy or, unless it was refused, after it. With room given back, the next copy and a
// removal are saved.
class CopyOnAFullDisk : public ::testing::TestWithParam<std::tuple<bool, CopyShape>> {};

TEST_P(CopyOnAFullDisk, IsRefusedLeavingTheHistoryAsItWasOrDoneWithEveryFile)
{
    const auto [journalHoldsLines, shape] = GetParam();
    // Said in plain words, as the user reads it.
    const QString outOfSpace = historyStoreTexts().diskFull;
    const auto copy = [](ClipboardHistoryStore &store, const ClipboardItem &item) {
        // Staged where the clipboard was read, then committed.
        ClipboardHistoryStore::PreparedRecord prepared =
            store.prepareRecord(item, storagetest::largeLimit, storagetest::largeLimit);
        store.record(std::move(prepared), storagetest::unlimited());
    };
    forEachRoomUntilTheChangeFits([&](int room) {
        HistoryOnAFullDisk history(journalHoldsLines);
        ClipboardHistoryStore &store = *history.store;
        const StoredManifest before = store.manifest();
        history.clock.advance(1);
        const ClipboardItem item = shape.item(history.clock.now());

        const std::optional<HistoryStoreError> refusal =
            history.change(room, [&] { copy(store, item); });
        const Listing after = listingOf(store.manifest());
        if (refusal) {
            EXPECT_TRUE(history.ranOutOfRoom()) << "refused with room to spare";
            EXPECT_TRUE(refusal->errorCase() == HistoryStoreError::Case::cannotWriteManifest ||
                        refusal->errorCase() == HistoryStoreError::Case::cannotWriteRepresentation)
                << refusal->errorDescription().toStdString();
            EXPECT_TRUE(refusal->text().contains(outOfSpace))
                << refusal->errorDescription().toStdString();
            EXPECT_EQ(after, listingOf(before)) << "a refused copy changed the history";
        } else {
            EXPECT_EQ(after.value(0).id, item.id());
            EXPECT_EQ(after.mid(1), listingOf(before));
        }
        EXPECT_EQ(clipsWithoutTheirFiles(history.root, store.manifest()), "");
        history.expectReopensNowAs(after);
        history.expectEveryPictureHoldsOneOf(refusal ? std::vector{listingOf(before)}
                                                     : std::vector{listingOf(before), after});

        // Room again: the store goes on saving, whatever the full disk left it with.
        history.clock.advance(1);
        const ClipboardItem next =
            storagetest::textItem(QStringLiteral("next"), history.clock.now());
        EXPECT_NO_THROW(copy(store, next));
        EXPECT_NO_THROW(store.removeClip(store.manifest().clips.at(1).id));
        const Listing last = listingOf(store.manifest());
        EXPECT_EQ(last.value(0).id, next.id());
        EXPECT_EQ(last.size(), after.size());
        store.waitUntilSaved();
        history.expectReopensNowAs(last);
        history.store.reset();
        expectReopensAs(history.root, history.clock, last);
        return history.ranOutOfRoom();
    });
}

// A note on a long text on a disk that fills up at each of its steps that take space in turn,
// beside a journal that holds lines or only its header: the text's new search text goes into a
// file of its own before the change names it. Refused with the history as it was, or done;
// stopped at any step by a crash or by a power cut, the history reopens as it was before the
// note or, unless it was refused, with it.
class NoteOnALongTextOnAFullDisk : public ::testing::TestWithParam<bool> {};

TEST_P(NoteOnALongTextOnAFullDisk, IsRefusedLeavingTheHistoryAsItWasOrDone)
{
    forEachRoomUntilTheChangeFits([&](int room) {
        HistoryOnAFullDisk history(GetParam());
        ClipboardHistoryStore &store = *history.store;
        const StoredManifest before = store.manifest();
        const auto longText =
            std::find_if(before.clips.cbegin(), before.clips.cend(),
                         [](const StoredClip &clip) { return clip.searchIndexFile.has_value(); });
        EXPECT_NE(longText, before.clips.cend()) << "no search text in a file of its own";
        if (longText == before.clips.cend())
            return false;

        const bool refused =
            history
                .change(room,
                        [&] {
                            store.updateDetails(longText->id, longText->title,
                                                QStringLiteral("a note"), std::nullopt);
                        })
                .has_value();
        const Listing after = listingOf(store.manifest());
        if (refused) {
            EXPECT_EQ(after, listingOf(before)) << "a refused note changed the history";
        } else {
            const StoredClip &noted = after.at(std::distance(before.clips.cbegin(), longText));
            EXPECT_TRUE(noted.searchIndex->toString().contains(QStringLiteral(" a note ")));
            EXPECT_NE(noted.searchIndexFile, longText->searchIndexFile);
        }
        history.expectReopensNowAs(after);
        history.expectEveryPictureHoldsOneOf(refused ? std::vector{listingOf(before)}
                                                     : std::vector{listingOf(before), after});
        return history.ranOutOfRoom();
    });
}

INSTANTIATE_TEST_SUITE_P(Journal, NoteOnALongTextOnAFullDisk, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("HoldingLines")
                                               : std::string("JustFolded");
                         });

INSTANTIATE_TEST_SUITE_P(Copies, CopyOnAFullDisk,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(copyShapes)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, CopyShape>> &info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) ? "BesideJournalLines"
                                                             : "BesideAJustFoldedJournal");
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
