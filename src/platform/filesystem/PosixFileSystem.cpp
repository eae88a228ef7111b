#include "platform/filesystem/PosixFileSystem.h"

#include "platform/filesystem/PrivatePlaces.h"
#include "platform/foundation/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pellora {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The temporary file of an atomic write, unlinked unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(QByteArray path)
        : m_path(std::move(path))
    {
    }
    ~TemporaryFile()
    {
        if (!m_committed)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const char *path() const { return m_path.constData(); }
    void commit() { m_committed = true; }

private:
    QByteArray m_path;
    bool m_committed = false;
};

int writeAll(int descriptor, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, next, size_t(remaining));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        next += written;
        remaining -= written;
    }
    return 0;
}

// Names of the folder's entries without "." and "..", or the errno of the listing.
int readEntries(DIR *folder, QStringList &names)
{
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (!entry)
            return errno;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
    }
}

bool isFolderEntry(int folderDescriptor, const QByteArray &name)
{
    struct stat status;
    return ::fstatat(folderDescriptor, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

// Removes the folder name in the folder parentDescriptor and everything below it, without
// following symbolic links. Returns 0 or the first errno met.
int removeFolderTree(int parentDescriptor, const QByteArray &name)
{
    const int descriptor = ::openat(parentDescriptor, name.constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        const int error = errno;
        ::close(descriptor);
        return error;
    }
    QStringList entries;
    int error = readEntries(folder, entries);
    for (const QString &entry : std::as_const(entries)) {
        if (error)
            break;
        const QByteArray entryName = QFile::encodeName(entry);
        if (isFolderEntry(descriptor, entryName))
            error = removeFolderTree(descriptor, entryName);
        else if (::unlinkat(descriptor, entryName.constData(), 0) != 0)
            error = errno;
    }
    ::closedir(folder);
    if (error)
        return error;
    return ::unlinkat(parentDescriptor, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Creates one folder and gives it permissions; an existing folder is reported as EEXIST.
int makeFolder(const QByteArray &path, unsigned permissions)
{
    if (::mkdir(path.constData(), 0700) != 0)
        return errno;
    return ::chmod(path.constData(), mode_t(permissions)) == 0 ? 0 : errno;
}

bool isExistingFolder(const QByteArray &path)
{
    struct stat status;
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// fsync of the folder, so that the names just made, moved or removed in it survive a power
// cut; 0 or the errno. A file system that cannot sync folders (EINVAL, ENOTSUP) keeps nothing
// to sync: that is no failure.
int syncFolderEntries(const QString &path)
{
    FileDescriptor folder(::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return errno;
    if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return errno;
    return 0;
}

// A file opened for reading, with what fstat said of it.
struct OpenedFile {
    FileDescriptor descriptor;
    struct stat status;
};

// Opens path for reading as origin allows, judging the file opened (never the name, which may
// change hands between a look and the open). Never waits: a FIFO opens at once without a
// writer, and is then refused with every other item that is not a regular file.
OpenedFile openForReading(const QString &path, FileOrigin origin)
{
    auto failure = [&](int error, QString reason = {}) {
        return FileSystemError(FileOperation::read, path, error, {}, std::move(reason));
    };
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (origin == FileOrigin::own)
        flags |= O_NOFOLLOW;
    OpenedFile file{FileDescriptor(::open(nativePath(path).constData(), flags)), {}};
    if (!file.descriptor.isOpen()) {
        if (errno == ELOOP && origin == FileOrigin::own)
            throw failure(ELOOP, QStringLiteral("It is a symbolic link"));
        throw failure(errno);
    }
    if (::fstat(file.descriptor.get(), &file.status) != 0)
        throw failure(errno);
    if (S_ISDIR(file.status.st_mode))
        throw failure(EISDIR);
    if (!S_ISREG(file.status.st_mode))
        throw failure(EINVAL, QStringLiteral("It is not a regular file"));
    if (origin != FileOrigin::chosen && file.status.st_uid != ::geteuid()) {
        throw failure(EPERM, QStringLiteral("It belongs to another user, %1")
                                 .arg(ItemOfAnotherUser{path, unsigned(file.status.st_uid)}
                                          .ownerName()));
    }
    return file;
}

// Opens path, which must be a regular file, for writing without following a link in its place
// or waiting on what is there; 0 and the descriptor, or the errno. ENOENT for a missing file.
int openRegularForWriting(const QByteArray &path, int flags, FileDescriptor &file,
                          struct stat &status)
{
    file.adopt(::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return errno;
    if (::fstat(file.get(), &status) != 0)
        return errno;
    return S_ISREG(status.st_mode) ? 0 : EINVAL;
}

} // namespace

int PosixFileSystem::injectedError(FileSystemStep, const QString &) const
{
    return 0;
}

QByteArray PosixFileSystem::readFile(const QString &path, std::optional<std::int64_t> maxBytes,
                                     FileOrigin origin) const
{
    auto failure = [&](int error, QString reason = {}) {
        return FileSystemError(FileOperation::read, path, error, {}, std::move(reason));
    };
    if (const int error = injectedError(FileSystemStep::readFile, path))
        throw failure(error);
    const OpenedFile opened = openForReading(path, origin);
    const FileDescriptor &file = opened.descriptor;
    const std::int64_t expected = std::int64_t(opened.status.st_size);
    if (maxBytes && expected > *maxBytes)
        throw failure(EFBIG);
    if (const int error = injectedError(FileSystemStep::readData, path))
        throw failure(error);

    // One spare byte, so that reading a file of the expected size ends without growing.
    QByteArray bytes(qsizetype(expected) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(used + std::max<qsizetype>(used / 2, 64 * 1024));
        const ssize_t count = ::read(file.get(), bytes.data() + used, size_t(bytes.size() - used));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw failure(errno);
        }
        if (count == 0)
            break;
        used += count;
        if (maxBytes && used > *maxBytes)
            throw failure(EFBIG);
    }
    if (used < expected)
        throw failure(EIO, QStringLiteral("The file was truncated while it was being read"));
    bytes.truncate(used);
    return bytes;
}

QByteArray PosixFileSystem::readFilePart(const QString &path, std::int64_t offset,
                                         qsizetype count, FileOrigin origin) const
{
    auto failure = [&](int error) { return FileSystemError(FileOperation::read, path, error); };
    if (const int error = injectedError(FileSystemStep::readFilePart, path))
        throw failure(error);
    if (offset < 0 || count < 0)
        throw failure(EINVAL);
    const OpenedFile opened = openForReading(path, origin);
    const FileDescriptor &file = opened.descriptor;
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < count) {
        const ssize_t read =
            ::pread(file.get(), bytes.data() + used, size_t(count - used), off_t(offset + used));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            throw failure(errno);
        }
        if (read == 0)
            break;
        used += read;
    }
    bytes.truncate(used);
    return bytes;
}

void PosixFileSystem::writeFileAtomically(const QString &path, const QByteArray &bytes,
                                          unsigned permissions)
{
    // Each step fails with the injected error, if any, before it touches anything.
    auto run = [&](FileSystemStep step, auto &&systemCalls) {
        int error = injectedError(step, path);
        if (!error)
            error = systemCalls();
        if (error)
            throw FileSystemError(FileOperation::write, path, error);
    };
    run(FileSystemStep::writeFileAtomically, [] { return 0; });

    const QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : cleaned.left(slash);
    // Hidden, in the target's folder (so the rename stays on one file system), unique.
    QByteArray temporaryPath =
        nativePath(cleaned.left(slash + 1) + atomicWriteTemporaryPrefix(cleaned.mid(slash + 1)) +
                   QStringLiteral("XXXXXX"));
    FileDescriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    if (!file.isOpen())
        throw FileSystemError(FileOperation::write, path, errno);
    TemporaryFile temporary(temporaryPath);

    run(FileSystemStep::writeData, [&] {
        // Private before the first byte, whatever the umask gave the new file.
        if (::fchmod(file.get(), mode_t(permissions)) != 0)
            return errno;
        return writeAll(file.get(), bytes);
    });
    run(FileSystemStep::syncFile, [&] {
        if (::fsync(file.get()) != 0)
            return errno;
        return file.close();
    });
    run(FileSystemStep::renameIntoPlace,
        [&] { return ::rename(temporary.path(), nativePath(path).constData()) == 0 ? 0 : errno; });
    temporary.commit();

    // The new content is in place, but until its folder is synced a power cut may bring the
    // old content back.
    syncFolderOfWrite(path, folder);
}

void PosixFileSystem::writeNewFiles(const QString &folder, const QList<NewFile> &files,
                                    unsigned permissions)
{
    FileDescriptor directory(
        ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.isOpen())
        throw FileSystemError(FileOperation::write, folder, errno);
    for (const NewFile &newFile : files) {
        const QString path = folder + u'/' + newFile.name;
        const QByteArray name = nativePath(newFile.name);
        int error = injectedError(FileSystemStep::newFile, path);
        if (!error) {
            FileDescriptor file(::openat(directory.get(), name.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         mode_t(permissions)));
            if (!file.isOpen())
                error = errno;
            // Private before the first byte, whatever the umask gave the new file.
            else if (::fchmod(file.get(), mode_t(permissions)) != 0)
                error = errno;
            else if (!(error = writeAll(file.get(), newFile.bytes)))
                error = file.close();
        }
        if (error)
            throw FileSystemError(FileOperation::write, path, error);
    }
    // Each file is synced on its own (fdatasync), never the whole file system (syncfs), which
    // would wait for whatever other programs have written and not yet synced.
    int error = injectedError(FileSystemStep::syncNewFiles, folder);
    for (const NewFile &newFile : files) {
        if (error)
            break;
        FileDescriptor file(::openat(directory.get(), nativePath(newFile.name).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.isOpen() || ::fdatasync(file.get()) != 0)
            error = errno;
    }
    if (error)
        throw FileSystemError(FileOperation::write, folder, error);
}

std::optional<std::int64_t> PosixFileSystem::blockSize(const QString &path) const
{
    struct statvfs status;
    if (::statvfs(nativePath(path).constData(), &status) != 0)
        return std::nullopt;
    const auto size = std::int64_t(status.f_frsize ? status.f_frsize : status.f_bsize);
    return size > 0 ? std::optional(size) : std::nullopt;
}

void PosixFileSystem::appendToFile(const QString &path, const QByteArray &bytes,
                                   unsigned permissions)
{
    const auto failure = [&](int error) {
        return FileSystemError(FileOperation::write, path, error);
    };
    if (const int error = injectedError(FileSystemStep::appendToFile, path))
        throw failure(error);
    const QByteArray native = nativePath(path);
    constexpr int flags = O_WRONLY | O_APPEND;
    bool created = false;
    FileDescriptor file(-1);
    struct stat status;
    int error = openRegularForWriting(native, flags, file, status);
    if (error == ENOENT) {
        file.adopt(::open(native.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode_t(permissions)));
        created = file.isOpen();
        // Private whatever the umask gave the new file.
        error = !created || ::fchmod(file.get(), mode_t(permissions)) != 0 ||
                        ::fstat(file.get(), &status) != 0
                    ? errno
                    : 0;
    }
    if (error)
        throw failure(error);
    error = writeAll(file.get(), bytes);
    if (!error)
        error = injectedError(FileSystemStep::appendData, path);
    if (!error && ::fdatasync(file.get()) != 0)
        error = errno;
    if (error) {
        // A partial line at the end would join the next one: cut it off.
        (void)::ftruncate(file.get(), status.st_size);
        throw failure(error);
    }
    if (created) {
        // The new file's name is durable only once its folder is synced.
        const qsizetype slash = path.lastIndexOf(u'/');
        syncFolderOfWrite(path, slash <= 0 ? QStringLiteral("/") : path.left(slash));
    }
}

void PosixFileSystem::reserveSpace(const QString &path, std::int64_t offset, std::int64_t length)
{
    const auto failure = [&](int error) {
        return FileSystemError(FileOperation::write, path, error);
    };
    if (const int error = injectedError(FileSystemStep::reserveSpace, path))
        throw failure(error);
    FileDescriptor file(-1);
    struct stat before;
    if (const int error = openRegularForWriting(nativePath(path), O_WRONLY, file, before))
        throw failure(error);
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(length)) != 0)
        throw failure(errno == ENOSYS ? EOPNOTSUPP : errno);
    // The allocation is metadata past the file's end, which fdatasync need not write. Most
    // calls find the range allocated already (the file's blocks are as they were): nothing
    // new to make durable.
    struct stat after;
    if (::fstat(file.get(), &after) != 0)
        throw failure(errno);
    if (after.st_blocks != before.st_blocks && ::fsync(file.get()) != 0) {
        const int error = errno;
        // Given back, so that the next call allocates it again and makes it durable then.
        (void)::fallocate(file.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(offset),
                          off_t(length));
        throw failure(error);
    }
}

void PosixFileSystem::syncFolderOfWrite(const QString &path, const QString &folder)
{
    int error = injectedError(FileSystemStep::syncFolder, path);
    if (!error)
        error = syncFolderEntries(folder);
    if (error)
        throw FileSystemError(FileOperation::syncFolder, folder, error);
}

void PosixFileSystem::createFolder(const QString &path, FolderCreation creation,
                                   unsigned permissions)
{
    auto failure = [&](int error) {
        return FileSystemError(FileOperation::createFolder, path, error);
    };
    if (const int error = injectedError(FileSystemStep::createFolder, path))
        throw failure(error);
    const QString cleaned = QDir::cleanPath(path);
    if (creation == FolderCreation::withoutIntermediates) {
        if (const int error = makeFolder(nativePath(cleaned), permissions))
            throw failure(error);
        return;
    }
    // Each missing folder from the top down, so that every folder made here gets permissions.
    const QStringList components = cleaned.split(u'/', Qt::SkipEmptyParts);
    QString current = cleaned.startsWith(u'/') ? QString() : QStringLiteral(".");
    for (const QString &component : components) {
        current += u'/' + component;
        const QByteArray native = nativePath(current);
        const int error = makeFolder(native, permissions);
        if (error == EEXIST && isExistingFolder(native))
            continue;
        if (error)
            throw failure(error == EEXIST && current != cleaned ? ENOTDIR : error);
    }
}

void PosixFileSystem::moveItem(const QString &source, const QString &destination,
                               ExistingDestination existing)
{
    auto failure = [&](int error) {
        return FileSystemError(FileOperation::move, source, error, destination);
    };
    if (const int error = injectedError(FileSystemStep::moveItem, source))
        throw failure(error);
    const QByteArray from = nativePath(source);
    const QByteArray to = nativePath(destination);
    if (existing == ExistingDestination::replace) {
        if (::rename(from.constData(), to.constData()) != 0)
            throw failure(errno);
        return;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        throw failure(errno);
    // A file system without no-replace renames: check first (a narrow race, but no overwrite
    // of anything that existed before the call).
    struct stat status;
    if (::lstat(to.constData(), &status) == 0)
        throw failure(EEXIST);
    if (::rename(from.constData(), to.constData()) != 0)
        throw failure(errno);
}

void PosixFileSystem::removeItem(const QString &path)
{
    auto failure = [&](int error) { return FileSystemError(FileOperation::remove, path, error); };
    if (const int error = injectedError(FileSystemStep::removeItem, path))
        throw failure(error);
    const QByteArray native = nativePath(path);
    struct stat status;
    if (::lstat(native.constData(), &status) != 0)
        throw failure(errno);
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(native.constData()) != 0)
            throw failure(errno);
        return;
    }
    if (const int error = removeFolderTree(AT_FDCWD, native))
        throw failure(error);
}

QStringList PosixFileSystem::listFolder(const QString &path) const
{
    auto failure = [&](int error) { return FileSystemError(FileOperation::list, path, error); };
    if (const int error = injectedError(FileSystemStep::listFolder, path))
        throw failure(error);
    DIR *folder = ::opendir(nativePath(path).constData());
    if (!folder)
        throw failure(errno);
    QStringList names;
    const int error = readEntries(folder, names);
    ::closedir(folder);
    if (error)
        throw failure(error);
    names.sort();
    return names;
}

bool PosixFileSystem::exists(const QString &path) const
{
    if (injectedError(FileSystemStep::exists, path))
        return false;
    struct stat status;
    return ::lstat(nativePath(path).constData(), &status) == 0;
}

bool PosixFileSystem::isFolder(const QString &path) const
{
    if (injectedError(FileSystemStep::isFolder, path))
        return false;
    return isExistingFolder(nativePath(path));
}

struct ::stat PosixFileSystem::attributes(const QString &path, bool followsLinks) const
{
    auto failure = [&](int error) {
        return FileSystemError(FileOperation::readAttributes, path, error);
    };
    if (const int error = injectedError(FileSystemStep::fileSize, path))
        throw failure(error);
    struct ::stat status;
    const QByteArray native = nativePath(path);
    if ((followsLinks ? ::stat(native.constData(), &status)
                      : ::lstat(native.constData(), &status)) != 0)
        throw failure(errno);
    return status;
}

std::int64_t PosixFileSystem::fileSize(const QString &path) const
{
    return std::int64_t(attributes(path, true).st_size);
}

bool PosixFileSystem::isSymbolicLink(const QString &path) const
{
    if (injectedError(FileSystemStep::exists, path))
        return false;
    struct stat status;
    return ::lstat(nativePath(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

unsigned PosixFileSystem::permissions(const QString &path) const
{
    return unsigned(attributes(path, false).st_mode & 07777);
}

unsigned PosixFileSystem::owner(const QString &path) const
{
    return unsigned(attributes(path, false).st_uid);
}

std::optional<unsigned> PosixFileSystem::ownerOfTarget(const QString &path) const
{
    try {
        return unsigned(attributes(path, true).st_uid);
    } catch (const FileSystemError &error) {
        // A link that leads nowhere; a missing item itself is an error.
        if (error.errorNumber() == ENOENT && isSymbolicLink(path))
            return std::nullopt;
        throw;
    }
}

unsigned PosixFileSystem::linkCount(const QString &path) const
{
    return unsigned(attributes(path, false).st_nlink);
}

void PosixFileSystem::setPermissions(const QString &path, unsigned permissions)
{
    auto failure = [&](int error) {
        return FileSystemError(FileOperation::setPermissions, path, error);
    };
    if (const int error = injectedError(FileSystemStep::setPermissions, path))
        throw failure(error);
    if (::chmod(nativePath(path).constData(), mode_t(permissions)) != 0)
        throw failure(errno);
}

void PosixFileSystem::syncFolder(const QString &path)
{
    auto failure = [&](int error) {
        return FileSystemError(FileOperation::syncFolder, path, error);
    };
    int error = injectedError(FileSystemStep::syncFolderEntries, path);
    if (!error)
        error = syncFolderEntries(path);
    if (error)
        throw failure(error);
}

} // namespace pellora
