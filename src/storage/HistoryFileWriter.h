#pragma once

#include "platform/filesystem/FileSystem.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace pellora {

// The text of any error the store passes on: errorDescription() of our errors, what() else.
QString describeError(const std::exception &error);
// Whether the error says the disk (or the user's quota) is full.
bool isOutOfSpace(const FileSystemError &error);

// The one writer of the history's metadata: "History.json" written whole with its recovery
// copy "History.backup.json", and "History.journal", the changes saved since. Each whole
// write is the manifest's next generation; the journal's first line names the generation its
// changes follow, so that a journal the manifest has outgrown (its deletion lost in a crash or
// a power cut, or refused) is never applied again. Used by one thread at a time: the store's,
// or the background saver's once the store hands the writing over.
class HistoryFileWriter {
public:
    struct Files {
        QString root;
        QString blobs;
        QString manifest;
        QString backupManifest;
        QString journal;
    };

    // The largest manifest written, and read: a history whose metadata would pass it is
    // refused when it is saved, so that no history this program writes is ever too large for
    // it to open. Under the largest limits the settings offer (items of 25 MB, a history of
    // 1 GB) the manifest stays well below it.
    static constexpr std::int64_t maximumManifestBytes = std::int64_t(4) << 30;

    // The files hold a manifest of manifestSize bytes (0: none) of the generation, and
    // journalSize bytes of journal that belong to it (0: none that does).
    HistoryFileWriter(FileSystem &fileSystem, Files files, std::optional<std::int64_t> generation,
                      qsizetype manifestSize, qsizetype journalSize,
                      std::int64_t maximumBytes = maximumManifestBytes);

    const Files &files() const { return m_files; }
    FileSystem &fileSystem() const { return m_fileSystem; }

    // Whether changes can be appended: there is a manifest of a known generation to follow.
    bool acceptsChanges() const { return m_manifestSize > 0 && m_generation.has_value(); }
    // Whether the journal holds changes the manifest does not.
    bool hasJournal() const { return m_journalSize > 0; }
    // Whether appending that many bytes would grow the journal to half the manifest's size,
    // when the manifest is better written whole.
    bool journalOutgrows(qsizetype moreBytes) const;
    qsizetype manifestSize() const { return m_manifestSize; }
    qsizetype journalSize() const { return m_journalSize; }

    // Writes the manifest whole as the next generation, then the same bytes as its recovery
    // copy, then deletes the journal it now holds and syncs the folder. Throws FileSystemError
    // when "History.json" cannot be written (EFBIG when the manifest would pass the largest one
    // read); the files are then as they were. Returns the notice of a recovery copy that could
    // not be updated.
    std::optional<QString> writeWhole(const StoredManifest &manifest);
    // Appends the lines (ManifestChange::encodedLine) to the journal and makes them durable.
    // A journal's first lines go in with its header in one atomic write, which also replaces a
    // journal an earlier whole write could not delete. Only when acceptsChanges(). Throws
    // FileSystemError; the journal then holds what it held.
    void appendToJournal(const QByteArray &lines);

private:
    FileSystem &m_fileSystem;
    const Files m_files;
    const std::int64_t m_maximumBytes;
    std::optional<std::int64_t> m_generation;
    qsizetype m_manifestSize = 0;
    qsizetype m_journalSize = 0;
};

// Runs write. When it fails because the disk is full and folders wait to be deleted (the files
// of clips the user removed), those go first and write runs once more: the user is freeing
// space. Should it still fail, those clips stay listed without their files, as clips whose
// files went missing, until a save succeeds. Throws what write throws.
template <typename Write, typename RemoveFolders>
void writeFreeingSpace(Write write, QList<QUuid> &foldersAwaiting, RemoveFolders removeFolders)
{
    try {
        write();
    } catch (const FileSystemError &error) {
        if (!isOutOfSpace(error) || foldersAwaiting.isEmpty())
            throw;
        removeFolders(std::exchange(foldersAwaiting, {}));
        write();
    }
}

} // namespace pellora
