#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace pellora {

// What a failed file-system call was doing; part of FileSystemError and of its text.
enum class FileOperation {
    read,
    write,
    createFolder,
    move,
    remove,
    list,
    readAttributes,
    setPermissions,
    syncFolder,
};

// A failed file-system call: the operation, the path it was about (and the destination of a
// move), the errno and one readable sentence in the desktop's style, for example
// "The file “History.json” couldn’t be read: No such file or directory."
// Callers embed errorDescription() after their own prefixes.
class FileSystemError : public Error {
public:
    FileSystemError(FileOperation operation, QString path, int errorNumber,
                    QString destination = {}, QString reason = {});

    FileOperation operation() const { return m_operation; }
    const QString &path() const { return m_path; }
    // The destination of a move; empty for every other operation.
    const QString &destination() const { return m_destination; }
    int errorNumber() const { return m_errorNumber; }
    // The text after the colon: strerror(errorNumber) unless a more precise reason was given.
    QString reason() const;
    QString errorDescription() const override;

    friend bool operator==(const FileSystemError &left, const FileSystemError &right);

private:
    FileOperation m_operation;
    QString m_path;
    int m_errorNumber;
    QString m_destination;
    QString m_reason;
};

enum class FolderCreation {
    // Creates missing parent folders too; an existing folder is fine.
    withIntermediates,
    // Only the last component, whose parent must exist; an existing item is an error (EEXIST).
    withoutIntermediates,
};

enum class ExistingDestination { refuse, replace };

// One file of a set that writeNewFiles writes together: its name in the folder and its bytes.
struct NewFile {
    QString name;
    QByteArray bytes;
};

// Whose file a read may open. Every read opens without waiting on what it finds (a FIFO or a
// device never holds it up) and reads only a regular file, judged on the file it opened.
enum class FileOrigin {
    // A file Pellora names and keeps itself (its history): read only when the user this process
    // runs as owns it, and never through a symbolic link in its place.
    own,
    // The user's own file, which the user may keep elsewhere behind a link of theirs (the
    // settings): links are followed, and the file they lead to must be the user's.
    ownBehindLinks,
    // A file the user chose (a backup to import): any owner, links followed.
    chosen,
};

// The file operations the rest of the system performs. Paths are absolute, local paths.
// Every operation that can fail throws FileSystemError; exists() and isFolder() never throw.
class FileSystem {
public:
    static constexpr unsigned privateFilePermissions = 0600;
    static constexpr unsigned privateFolderPermissions = 0700;

    virtual ~FileSystem() = default;

    // The whole file, read with plain read() calls (never a memory map). A file that shrinks
    // while it is read gives an error (EIO), never a crash; when maxBytes is given, a larger
    // file fails with EFBIG before its content is read. What origin refuses fails as a read:
    // a folder with EISDIR, another item that is not a regular file with EINVAL, a symbolic
    // link with ELOOP and another user's file with EPERM, each with its reason.
    virtual QByteArray readFile(const QString &path,
                                std::optional<std::int64_t> maxBytes = std::nullopt,
                                FileOrigin origin = FileOrigin::own) const = 0;
    // Up to count bytes of the file from offset on, with plain read() calls: fewer only at the
    // end of the file, none past it. For files too large to hold whole. Opened as readFile
    // opens.
    virtual QByteArray readFilePart(const QString &path, std::int64_t offset, qsizetype count,
                                    FileOrigin origin = FileOrigin::own) const = 0;

    // Replaces the file at path in one step: a temporary file in the same folder gets the
    // permissions (before the first byte), the bytes and an fsync, is renamed over path, and
    // the folder is synced. On any failure before the rename path keeps its previous content
    // (or stays absent) and the temporary file is removed. When the folder cannot be synced
    // (FileOperation::syncFolder) the new content is in place, but a power cut may still undo
    // the rename: the write has failed, and its content must not be counted on.
    virtual void writeFileAtomically(const QString &path, const QByteArray &bytes,
                                     unsigned permissions = privateFilePermissions) = 0;

    // Writes a set of new files into the folder and makes their bytes durable: each is created
    // (never over an existing item, a symbolic link not followed) with permissions before its
    // first byte, all are written, and only then is each synced, on its own: never a sync of
    // the whole file system, which would wait for other programs' writes. The folder's entries
    // are not synced here: the caller syncs the folder (syncFolder) before anything relies on
    // them. On failure the files written so far stay, for the caller to delete with the
    // folder. The default writes each file atomically.
    virtual void writeNewFiles(const QString &folder, const QList<NewFile> &files,
                               unsigned permissions = privateFilePermissions);

    // The file system's unit of allocation at path (statvfs): a file takes whole blocks of it.
    // None when it cannot be told, or (in memory) there is none.
    virtual std::optional<std::int64_t> blockSize(const QString &path) const
    {
        (void)path;
        return std::nullopt;
    }

    // Creates the folder; every folder created here is chmod-ed to permissions after mkdir,
    // whatever the umask. Folders that already existed keep their permissions.
    virtual void createFolder(const QString &path,
                              FolderCreation creation = FolderCreation::withIntermediates,
                              unsigned permissions = privateFolderPermissions) = 0;

    // Renames source to destination (same file system). An existing destination is refused
    // with EEXIST unless replacing is asked for (a folder can only replace an empty folder).
    virtual void moveItem(const QString &source, const QString &destination,
                          ExistingDestination existing = ExistingDestination::refuse) = 0;

    // Removes a file, symbolic link or whole folder tree. Symbolic links are removed, never
    // followed. A missing item fails with ENOENT (callers may ignore that case).
    virtual void removeItem(const QString &path) = 0;

    // Names of the folder's entries, hidden ones included, without "." and "..", sorted.
    virtual QStringList listFolder(const QString &path) const = 0;

    // Whether any item (a dangling symbolic link included) is at path.
    virtual bool exists(const QString &path) const = 0;
    // Whether path is a folder or a symbolic link to one.
    virtual bool isFolder(const QString &path) const = 0;
    virtual std::int64_t fileSize(const QString &path) const = 0;
    // Whether the item at path is itself a symbolic link (never followed). Never throws.
    virtual bool isSymbolicLink(const QString &path) const = 0;
    // The POSIX permission bits (e.g. 0755) of the item itself, a symbolic link not followed.
    virtual unsigned permissions(const QString &path) const = 0;
    // The user ID that owns the item itself, a symbolic link not followed.
    virtual unsigned owner(const QString &path) const = 0;
    // The user ID that owns what the symbolic link at path leads to (the item itself when it is
    // no link); none for a link that leads nowhere. Throws FileSystemError.
    virtual std::optional<unsigned> ownerOfTarget(const QString &path) const = 0;
    // How many names the item itself has (hard links), a symbolic link not followed.
    virtual unsigned linkCount(const QString &path) const = 0;
    // Sets the POSIX permission bits (e.g. 0600) of the item, following symbolic links.
    virtual void setPermissions(const QString &path, unsigned permissions) = 0;
    // Makes the folder's entries durable (fsync of the folder): after a rename into it, a move
    // out of it or a new sub-folder, and before anything that relies on them is written. A
    // file system that cannot sync folders is not an error, and one that keeps nothing on disk
    // (an in-memory one) has nothing to do: the default does nothing.
    virtual void syncFolder(const QString &path) { (void)path; }

    // Adds the bytes at the end of the file and makes them durable (fdatasync), creating the
    // file with permissions (and syncing its folder) when it is missing. On failure the file
    // is cut back to its previous length where possible; a file created here whose folder
    // cannot be synced fails as syncFolder, its bytes written. Symbolic links are not followed.
    // The default rewrites the whole file atomically; PosixFileSystem appends.
    virtual void appendToFile(const QString &path, const QByteArray &bytes,
                              unsigned permissions = privateFilePermissions);

    // Allocates disk space to the existing file for the length bytes from offset on, without
    // changing its size or content, and makes a new allocation durable: bytes written there later
    // need no new space, so a full disk does not refuse them. Space already allocated is kept;
    // the file's readers see nothing of it. A file system that cannot allocate ahead fails with
    // EOPNOTSUPP; the default (a file system that keeps nothing on disk) has nothing to do.
    virtual void reserveSpace(const QString &path, std::int64_t offset, std::int64_t length)
    {
        (void)path;
        (void)offset;
        (void)length;
    }
};

// The temporary files of writeFileAtomically are named "." + the target's name + ".tmp-" and
// six random characters, in the target's folder; a crash between creating one and renaming it
// into place leaves it behind. Whether the entry name is such a leftover of a write to
// targetName.
QString atomicWriteTemporaryPrefix(const QString &targetName);
bool isAtomicWriteLeftover(const QString &entryName, const QString &targetName);
// The name of the file whose write the entry is a leftover of, when it is one.
std::optional<QString> atomicWriteTargetOf(const QString &entryName);

// Path containment, for stored paths that must not leave their root folder.
//
// isPathInsideFolder: whether the absolute path, with "." and ".." segments resolved, lies
// strictly inside root (the root itself is not inside it). A trailing "/" on root changes
// nothing, and "/a/rootX" is not inside "/a/root". A path holding a NUL character is never
// inside: the system would cut it short there, so it would name another file.
bool isPathInsideFolder(const QString &path, const QString &root);
// root joined with a relative path and resolved; nullopt when the result is not strictly
// inside root or relativePath is absolute.
std::optional<QString> resolvedPathInsideFolder(const QString &root, const QString &relativePath);

} // namespace pellora
