#pragma once

#include "platform/filesystem/FileSystem.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace pellora {

// The text of any error the store passes on: errorDescription() of our errors, what() else.
QString describeError(const std::exception &error);
// Whether the error says the disk (or the user's quota) is full.
bool isOutOfSpace(const FileSystemError &error);
// The text of an error for the user, in plain words: a full disk (or quota) says so, any other
// failure of a file gives its reason without the names of the history's own files and folders,
// which mean nothing to the user; every other error is describeError's.
QString plainDescription(const std::exception &error);

// The one writer of the history's metadata: "History.json" written whole with its recovery
// copy "History.backup.json", and "History.journal", the changes saved since. Each whole
// write is the manifest's next generation; the journal's first line names the generation its
// changes follow, so that a journal the manifest has outgrown (its rewrite lost in a crash or a
// power cut, or refused) is never applied again.
//
// Safe to use from two threads: the store's, which appends each change before it applies it,
// and the one that folds the journal into the manifest meanwhile. A whole write never holds up
// an append: appends go on into the journal while the manifest is written, the new manifest
// names how many of the journal's lines it holds (StoredManifest::foldedJournal), and the
// journal then goes on with the lines after those, under the new generation.
class HistoryFileWriter {
public:
    struct Files {
        QString root;
        QString blobs;
        QString manifest;
        QString backupManifest;
        QString journal;
        // The newest clips, derived from each manifest written whole (see NewestClipsFile);
        // none written when empty.
        QString newestClips;
    };

    // Where the journal file stands: the generation its header names (none when there is no
    // journal), its change lines and its size in bytes.
    struct JournalPosition {
        std::optional<std::int64_t> generation;
        qsizetype lines = 0;
        qsizetype bytes = 0;
    };

    // What a snapshot of the history folds in: the journal's first lines and bytes, of the
    // generation they follow (the one a journal begun then would name when there was none).
    // A whole write of the snapshot names them in the manifest and takes them out of the
    // journal.
    struct FoldedLines {
        std::optional<std::int64_t> generation;
        qsizetype lines = 0;
        qsizetype bytes = 0;
    };

    // Whether a line may be written into the space kept free past the journal's end (see
    // journalReserveBytes). Only removals may: their line frees space once it is on disk.
    enum class Reserve { kept, mayBeUsed };

    // The space kept allocated past the journal's end, so that the line of a removal (a clear,
    // a deletion, a lowered limit: of some thousands of clips) can be written when the disk is
    // full; the removed clips' files, deleted once the line is on disk, give the space back.
    // Every other line finds room for itself and this reserve before it is written, or is
    // refused while the reserve is still whole. The allocation stays past the file's end (its
    // size and bytes are the lines alone) and goes with the file when it is rewritten whole.
    static constexpr qsizetype journalReserveBytes = 256 * 1024;

    // The largest manifest written, and read: a history whose metadata would pass it is
    // refused when it is saved, so that no history this program writes is ever too large for
    // it to open. Under the largest limits the settings offer (items of 25 MB, a history of
    // 1 GB) the manifest stays well below it.
    static constexpr std::int64_t maximumManifestBytes = std::int64_t(4) << 30;

    // The files hold a manifest of manifestSize bytes (0: none) of the generation, and a
    // journal (its size 0: none) that belongs to it.
    HistoryFileWriter(FileSystem &fileSystem, Files files, std::optional<std::int64_t> generation,
                      qsizetype manifestSize, JournalPosition journal,
                      std::int64_t maximumBytes = maximumManifestBytes);

    const Files &files() const { return m_files; }
    FileSystem &fileSystem() const { return m_fileSystem; }

    // Whether changes can be appended: there is a manifest of a known generation to follow.
    bool acceptsChanges() const;
    // Whether the journal holds changes the manifest does not.
    bool hasJournal() const;
    // Whether the journal has grown to half the manifest's size (or past the size below which
    // a journal is never worth folding), when the manifest is better written whole.
    bool journalOutgrowsManifest() const;
    // Whether a journal that stopped growing is worth folding in: any, beside a small
    // manifest, or one that has grown to a fair share of a large one.
    bool journalWorthFoldingWhenQuiet() const;
    // The journal's lines a snapshot of the history taken now holds: all it has.
    FoldedLines linesHeldNow() const;
    // Whether a whole write has put "History.json" on disk.
    bool hasWrittenWhole() const;
    // The generation of the manifest on disk; none before the first that names one.
    std::optional<std::int64_t> generation() const;

    // What a whole write writes: the history, and where the journal stood when it was taken
    // (the lines the history holds). Called with no other write of the manifest under way.
    using Snapshot = std::function<std::pair<StoredManifest, FoldedLines>()>;
    // Called once the manifest is on disk, before any other whole write can begin.
    using Written = std::function<void()>;

    // Writes the history whole as the next generation, then the same bytes as its recovery
    // copy, then takes the lines it holds out of the journal (a journal it holds whole goes on
    // as its header alone, under the new generation, keeping its reserve). Throws
    // FileSystemError when "History.json" cannot be written (EFBIG when the manifest would pass
    // the largest one read); the files are then as they were. Returns the notice of a recovery
    // copy that could not be updated.
    std::optional<QString> writeWhole(const Snapshot &snapshot, const Written &written = {});
    // From now on a journal is kept beside the manifest, even one that holds no change: made
    // here, with its reserve, when there is none and a manifest for it to follow (while the disk
    // still has room, so that the first removal on a full disk finds its reserve), and after
    // each whole write that finds none. A failure is left to the next append, which makes it.
    void keepJournal();
    // Appends the lines (ManifestChange::encodedLine, lineCount of them) to the journal and
    // makes them durable; with syncsBlobs, "Blobs" is synced first (a clip folder the lines
    // list was moved into it). A journal's first lines go in with its header in one atomic
    // write. Only when acceptsChanges(). Throws FileSystemError (ENOSPC also when the lines
    // would leave less than the reserve, and may not use it); the journal then holds what it
    // held, and the next append rewrites it from the lines known to be whole.
    void appendToJournal(const QByteArray &lines, qsizetype lineCount, bool syncsBlobs = false,
                         Reserve reserve = Reserve::kept);

private:
    // Under m_journalMutex: takes the lines the manifest of generation now holds out of the
    // journal. A failure leaves the journal as it is: the manifest names what it holds of it.
    void dropFoldedLines(const FoldedLines &folded, std::int64_t generation);
    // Under m_journalMutex, after a failed append: puts the journal back to the lines known to
    // be whole (or takes away one that held none), so that no part of the refused line is
    // found at the next opening. Best effort: what fails leaves the journal suspect.
    void restoreKnownJournal();
    // Under m_journalMutex: with keepJournal, a journal of its header alone where there is none.
    void makeJournalWhereNone();
    // Under m_journalMutex: writes the journal anew, under the generation, with the lines, and
    // allocates its reserve (a failure there is left to the next append).
    void rewriteJournal(std::int64_t generation, const QByteArray &lines, qsizetype lineCount);
    // Under m_journalMutex: allocates room for bytes more past the journal's end, and the
    // reserve after them. Throws FileSystemError.
    void allocateRoomFor(qsizetype bytes);
    // allocateRoomFor, a failure ignored.
    void keepReserve();

    FileSystem &m_fileSystem;
    const Files m_files;
    const std::int64_t m_maximumBytes;
    // Held through a whole write, so that two never interleave.
    std::mutex m_manifestMutex;
    // Held while the journal, or what is known of the files, changes or is read.
    mutable std::mutex m_journalMutex;
    std::optional<std::int64_t> m_generation;
    qsizetype m_manifestSize = 0;
    JournalPosition m_journal;
    bool m_hasWrittenWhole = false;
    bool m_keepsJournal = false;
    // An append failed: the journal's end is not known to be whole, and the next append
    // rewrites it.
    bool m_journalSuspect = false;
};

} // namespace pellora
