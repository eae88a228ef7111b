#pragma once

#include "platform/filesystem/FileSystem.h"

#include <sys/stat.h>

namespace pellora {

// The points at which PosixFileSystem calls the operating system. The public operations are
// steps of their own (counted once per call); readFile also passes through readData (the file
// is open and its size known), and writeFileAtomically through writeData, syncFile,
// renameIntoPlace and syncFolder, always with the target's path (appendToFile passes through
// syncFolder too when it creates the file).
enum class FileSystemStep {
    readFile,
    readData,
    writeFileAtomically,
    writeData,
    syncFile,
    renameIntoPlace,
    syncFolder,
    createFolder,
    moveItem,
    removeItem,
    listFolder,
    exists,
    isFolder,
    fileSize,
    setPermissions,
    // syncFolder() itself, with the folder's path (writeFileAtomically's own folder sync is
    // the step of that name).
    syncFolderEntries,
    // appendToFile(), failing before anything is written; appendData fails once the bytes are
    // written, before they are synced, so that the file is cut back.
    appendToFile,
    appendData,
    readFilePart,
    reserveSpace,
    // writeNewFiles(): newFile before each file is created (with its path), then syncNewFiles
    // before the files written are synced (with the folder's path).
    newFile,
    syncNewFiles,
};

// The Linux file system, through POSIX calls. It holds no state, so one instance can serve
// several threads.
class PosixFileSystem : public FileSystem {
public:
    QByteArray readFile(const QString &path, std::optional<std::int64_t> maxBytes = std::nullopt,
                        FileOrigin origin = FileOrigin::own) const override;
    QByteArray readFilePart(const QString &path, std::int64_t offset, qsizetype count,
                            FileOrigin origin = FileOrigin::own) const override;
    void writeFileAtomically(const QString &path, const QByteArray &bytes,
                             unsigned permissions = privateFilePermissions) override;
    void createFolder(const QString &path,
                      FolderCreation creation = FolderCreation::withIntermediates,
                      unsigned permissions = privateFolderPermissions) override;
    void moveItem(const QString &source, const QString &destination,
                  ExistingDestination existing = ExistingDestination::refuse) override;
    void removeItem(const QString &path) override;
    QStringList listFolder(const QString &path) const override;
    bool exists(const QString &path) const override;
    bool isFolder(const QString &path) const override;
    std::int64_t fileSize(const QString &path) const override;
    bool isSymbolicLink(const QString &path) const override;
    unsigned permissions(const QString &path) const override;
    unsigned owner(const QString &path) const override;
    std::optional<unsigned> ownerOfTarget(const QString &path) const override;
    unsigned linkCount(const QString &path) const override;
    void setPermissions(const QString &path, unsigned permissions) override;
    void syncFolder(const QString &path) override;
    void appendToFile(const QString &path, const QByteArray &bytes,
                      unsigned permissions = privateFilePermissions) override;
    void reserveSpace(const QString &path, std::int64_t offset, std::int64_t length) override;
    void writeNewFiles(const QString &folder, const QList<NewFile> &files,
                       unsigned permissions = privateFilePermissions) override;
    std::optional<std::int64_t> blockSize(const QString &path) const override;

protected:
    // Called before each step; a non-zero result is an errno that makes the step fail as if
    // the operating system had returned it. The real file system never fails a step here.
    virtual int injectedError(FileSystemStep step, const QString &path) const;

private:
    // Syncs the folder a write to path has just made or renamed a file in: until then the new
    // name may not survive a power cut, so a failure fails the write (FileOperation::syncFolder).
    void syncFolderOfWrite(const QString &path, const QString &folder);
    // stat() of the item, or with links not followed lstat() of the item itself; fails as
    // reading its attributes (the fileSize step).
    struct ::stat attributes(const QString &path, bool followsLinks) const;
};

} // namespace pellora
