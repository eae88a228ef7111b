#pragma once

#include "backup/BackupImportPlan.h"
#include "model/ClipboardItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace pellora {

class FileSystem;

// The backup engine: turns history items into the bytes of a portable backup file, optionally
// sealed with a password, and checks such bytes layer by layer back into an import plan.
//
// A plain value without shared state: every operation is synchronous, changes nothing and may
// run on any thread, several at once (the view model runs them on a worker thread and posts
// the result back). Passwords are used for the call only: the engine keeps no copy, and the
// buffers it derives from them are wiped before it returns.
struct PortableBackupService {
    // The limits the application uses.
    static constexpr std::int64_t defaultMaximumArchiveBytes = 1'500'000'000;
    static constexpr std::int64_t defaultMaximumRepresentationBytes = 100 * 1024 * 1024;

    // The largest backup file, decrypted payload and total of restored representation bytes
    // accepted, and the largest payload written. Equal to the limit passes.
    std::int64_t maximumArchiveBytes = defaultMaximumArchiveBytes;
    // The largest single representation restored.
    std::int64_t maximumRepresentationBytes = defaultMaximumRepresentationBytes;

    // The bytes of a backup file of the items, in their order. A non-empty password seals the
    // payload (the password's UTF-8 bytes exactly as given); none or an empty one writes it
    // plain. Throws PortableBackupError (archiveTooLarge, encryptionFailed) or, unchanged, the
    // ClipboardDataError of a representation whose bytes cannot be read.
    QByteArray exportArchive(const QList<ClipboardItem> &items,
                             const std::optional<QString> &password) const;

    // Checks every layer of a backup file (size, envelope, decryption, payload, every item and
    // representation with its size and SHA-256) and gives the items it would import, counted
    // against history (a snapshot of the current history). A password is ignored for a plain
    // backup. Throws PortableBackupError; every decryption problem is
    // invalidPasswordOrDamagedArchive, so a wrong password and a damaged file look the same.
    BackupImportPlan validateArchive(QByteArrayView data, const std::optional<QString> &password,
                                     const QList<ClipboardItem> &history) const;

    // The bytes of the backup file at path, for validateArchive. The file's size is checked
    // before anything is read: a file over maximumArchiveBytes throws archiveTooLarge. Other
    // failures throw the FileSystemError of the read.
    QByteArray readArchiveFile(const FileSystem &fileSystem, const QString &path) const;
};

} // namespace pellora
