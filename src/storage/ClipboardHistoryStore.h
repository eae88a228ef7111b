#pragma once

#include "model/ClipboardItem.h"
#include "storage/ClipFolderRemover.h"
#include "storage/ClipFolderTidier.h"
#include "storage/ClipListChange.h"
#include "storage/HistoryClearRange.h"
#include "storage/HistoryFileWriter.h"
#include "storage/HistoryLimits.h"
#include "storage/HistorySaving.h"
#include "storage/HistoryStoreError.h"
#include "storage/JournalFoldingThread.h"
#include "storage/ManifestJournal.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace pellora {

class Clock;
class FileSystem;
class FileSystemError;

// The only owner of the clip history on disk: the manifest "History.json" with its recovery
// copy "History.backup.json", and one folder of blob files per clip under "Blobs". A clip's
// folder also holds its search text when that is long (see SearchTextFile), written and made
// durable before any save names it.
//
// Every change follows one commit order: build a new manifest value, save it (the manifest,
// then the same bytes as its recovery copy), only then make it the store's manifest, and only
// then delete folders that are no longer referenced. A failed save leaves the history as it
// was; a folder that cannot be deleted becomes latestIssue, not an error. The changes report
// what they did to the listed clips (a ClipListChange), so that a caller holding those patches
// them in time that follows the change; an operation on an unknown identifier changes and
// writes nothing and reports an empty change.
//
// Single-threaded: one thread (the main thread) uses one store. Saves write the manifest whole
// until saveInBackground(); from then on each change is appended to the journal and made
// durable before it is applied (so that nothing is shown or answered before it is on disk,
// and a change the disk refuses leaves the history exactly as it was), and a thread of its own
// folds the journal into the manifest now and then.
class ClipboardHistoryStore {
public:
    using StoreError = HistoryStoreError;

    // What record did.
    struct RecordOutcome {
        // The clip as now stored, its representations backed by their blob files.
        ClipboardItem clip;
        // True when a clip with the same content was refreshed instead of a new one stored.
        bool wasDuplicate = false;
        // What the record did to the listed clips: empty when it stored nothing.
        ClipListChange change;
    };

    // The counts of importClips.
    struct ImportResult {
        // Backup items stored as new clips.
        std::int64_t imported = 0;
        // Backup items folded into a clip of the same content.
        std::int64_t merged = 0;
        // Imported items that got a fresh identifier because theirs was taken.
        std::int64_t reidentified = 0;

        friend bool operator==(const ImportResult &, const ImportResult &) = default;
    };

    // The outcome of reading the manifest files when a store opens.
    struct LoadedManifest {
        StoredManifest manifest;
        std::optional<QString> notice;
        // True when the clips come from a manifest file that was read (the primary or its
        // recovery copy), false when the history starts empty. Only a history read from a
        // file says which blob folders are unreferenced.
        bool readFromFile = false;
    };

    // The part of recording a new item that needs none of the store's state: the item's
    // fingerprint (for an image a decode and a PNG encoding), the size check and the blob
    // files, written into a staging folder. Made by prepareRecord on any thread, also while
    // the store's own thread uses the store; record(PreparedRecord) then commits on the
    // store's thread without reading, hashing or writing the content again. A prepared record
    // that is not recorded as a new clip deletes its staging folder when it is destroyed.
    class PreparedRecord {
    public:
        PreparedRecord(PreparedRecord &&other) noexcept;
        PreparedRecord &operator=(PreparedRecord &&other) noexcept;
        PreparedRecord(const PreparedRecord &) = delete;
        PreparedRecord &operator=(const PreparedRecord &) = delete;
        ~PreparedRecord();

        const ClipboardItem &item() const { return m_item; }
        const QString &fingerprint() const { return m_fingerprint; }

    private:
        friend class ClipboardHistoryStore;
        PreparedRecord(ClipboardItem item, QString fingerprint, FileSystem &fileSystem);
        void discardStaging();

        ClipboardItem m_item;
        QString m_fingerprint;
        FileSystem *m_fileSystem = nullptr;
        // The staging folder and what was written into it; empty when nothing was staged.
        QString m_stagingPath;
        QList<StoredPayloadItem> m_storedItems;
        std::optional<StoredSearchTextFile> m_searchIndexFile;
        // Why the item cannot be stored as a new clip (its size, or writing its files); raised
        // by record only when the item is not a duplicate.
        std::exception_ptr m_failure;
    };

    // $XDG_DATA_HOME/Pellora/History, or ~/.local/share/Pellora/History when XDG_DATA_HOME
    // is unset or not absolute. Throws StoreError::cannotCreateStorage when neither
    // XDG_DATA_HOME nor HOME gives an absolute folder.
    static QUrl defaultRootURL();
    static QUrl defaultRootURL(const QProcessEnvironment &environment);

    // Opens (and creates when needed) the history at rootURL, a local file URL: creates the
    // root and "Blobs" (0700), loads the manifest with recovery, deletes staging leftovers,
    // fills in fields that older manifests lack, and starts two threads of its own (each looks
    // at the disk for every clip: slow on a cold disk cache): one counts missing blob files,
    // whose notice latestIssue waits for; the other deletes the files a crash left in the
    // clips' folders that their records do not name (see ClipFolderTidier). The file system
    // (used from those threads too) and the clock must outlive the store. Throws StoreError
    // or FileSystemError.
    ClipboardHistoryStore(const QUrl &rootURL, FileSystem &fileSystem, const Clock &clock);
    // The same on the local file system and the system clock.
    explicit ClipboardHistoryStore(const QUrl &rootURL);

    ClipboardHistoryStore(const ClipboardHistoryStore &) = delete;
    ClipboardHistoryStore &operator=(const ClipboardHistoryStore &) = delete;

    QUrl rootURL() const { return QUrl::fromLocalFile(m_rootPath); }
    QUrl blobsURL() const { return QUrl::fromLocalFile(m_blobsPath); }
    QUrl manifestURL() const { return QUrl::fromLocalFile(m_manifestPath); }
    QUrl backupManifestURL() const { return QUrl::fromLocalFile(m_backupManifestPath); }
    QUrl migrationMarkerURL() const { return QUrl::fromLocalFile(m_migrationMarkerPath); }
    // The changes saved since the manifest was last written whole (see ManifestChange).
    QUrl journalURL() const { return QUrl::fromLocalFile(m_journalPath); }
    // The root as a path, without a trailing "/".
    const QString &rootPath() const { return m_rootPath; }

    // What the manifest files last saved hold.
    const StoredManifest &manifest() const { return m_manifest; }

    // The latest non-fatal storage problem, for display; the caller takes and clears it.
    // The first call waits for the count of missing blob files that opening started; a clip
    // folder, or a file a crash left in one, that could not be deleted is told once its
    // deletion has been tried.
    const std::optional<QString> &latestIssue() const;
    std::optional<QString> takeLatestIssue();

    // From now on every change is appended to the journal, and durable there, before it is
    // applied; the journal is folded into the manifest on a thread of its own (see
    // JournalFoldingThread), whose problems report hears of, on that thread (and of the
    // first fold that succeeds after them, with nullopt). When opening found no newest clips
    // that match the manifest (see NewestClipsFile), that thread writes the history whole at
    // once, changed or not, and finishSaving does if it has not. The journal is made here,
    // with the space it keeps for removals, when the history has none yet (see
    // HistoryFileWriter::keepJournal).
    void saveInBackground(JournalFoldingThread::ProblemReport report);
    // Blocks until no fold of the journal is under way, the folders of clips the history
    // dropped are deleted, and so are the files crashes left in the clips' folders.
    void waitUntilSaved();
    // Ends folding in the background, leaving the history tidy for the next opening: written
    // whole at most once more. A fold under way is that write (it is let finish); otherwise
    // the journal, when it holds changes, is folded into the manifest. Nothing can be lost
    // here: every change is on disk already, and a journal left (a write that fails, or
    // changes made during the fold) is applied by the next opening. Folders still waiting to
    // be deleted, and the files of crashes in clip folders not yet looked at, are left for the
    // next opening, which deletes them. Changes made later are still appended. Safe from any
    // thread, also from two at once: every caller returns once it is done.
    void finishSaving();
    ~ClipboardHistoryStore();

    // History operations --------------------------------------------------------------------

    // The stored clips in order, each resolved to its blob files (no bytes read). With a
    // count only the first that many (a negative count gives none). Throws the first
    // StoreError::invalidStoredPath met.
    QList<ClipboardItem> listClips(std::optional<qsizetype> maximumCount = std::nullopt) const;

    // Stores a captured item: refreshes the stored clip with the same content (moved to the
    // front), or checks the sizes, writes the blob files and inserts a new clip at the front;
    // then applies the limits and saves. Throws ClipboardCaptureError (sizes),
    // StoreError::storageLimitReached (the byte limit leaves no room for it),
    // StoreError::historyLimitReached (the count or age limit leaves none), and the errors of
    // writing and saving; the history is then unchanged.
    RecordOutcome record(const ClipboardItem &item, const HistoryLimits &limits,
                         std::int64_t maximumItemBytes, std::int64_t maximumRepresentationBytes);
    // The room the item's content would take in this history, as the item size limit counts it
    // (SizeOnDisk::contentOfItem, the capture's measure): a caller that must let an item
    // through raises its item limit to this.
    std::int64_t sizeOnDisk(const ClipboardItem &item) const;
    // The room the stored clips take, as the history's storage limit counts it (SizeOnDisk).
    std::int64_t storedSizeOnDisk() const;
    // The block size in which both count; none where the file system does not tell one.
    std::optional<std::int64_t> blockSize() const { return m_blockSize; }
    // The slow, stateless half of record, safe on any thread (see PreparedRecord).
    PreparedRecord prepareRecord(const ClipboardItem &item, std::int64_t maximumItemBytes,
                                 std::int64_t maximumRepresentationBytes) const;
    // record with a prepared item: the same outcome and errors, on the store's thread.
    RecordOutcome record(PreparedRecord prepared, const HistoryLimits &limits);

    // Each reports the clip taken out, or the clip replaced where it is.
    ClipListChange removeClip(const QUuid &id);
    ClipListChange setPinned(const QUuid &id, bool pinned);
    ClipListChange markUsed(const QUuid &id, Date date);
    ClipListChange updateDetails(const QUuid &id, const QString &title,
                                 const std::optional<QString> &note,
                                 const std::optional<QString> &editedText);
    ClipListChange updateImageAnalysis(const QUuid &id,
                                       const std::optional<QString> &recognizedText,
                                       const QStringList &recognizedQRPayloads);
    ClipListChange updateSnippet(const QUuid &id, const std::optional<SnippetDefinition> &snippet);
    // The title and the snippet in one save: both are stored or neither. The clip's note and
    // edited text stay as they are stored.
    ClipListChange updateTitleAndSnippet(const QUuid &id, const QString &title,
                                         const std::optional<SnippetDefinition> &snippet);

    // Prunes with the limits and the reference date; saves only when something was dropped.
    // Reports the clips dropped.
    ClipListChange applyStorageLimits(const HistoryLimits &limits, Date date);

    // Removes the clips the range selects (unpinned ones copied at or after its cutoff, every
    // unpinned one, or everything); saves only when something was selected. Reports the clips
    // removed.
    ClipListChange clearClips(HistoryClearRange range, Date referenceDate);

    // Merges backup items into the history in one save: same content merges into the stored
    // clip, a taken identifier is replaced by a fresh one, the rest are stored in front in the
    // backup's order. On any failure the history and its files stay as they were.
    ImportResult importClips(const QList<ClipboardItem> &items, std::int64_t maximumItemBytes,
                             std::int64_t maximumRepresentationBytes);

    // importClips in two halves, so that the slow one runs off the store's thread: prepareImport
    // checks the sizes and writes the new clips' files against a snapshot of the manifest
    // (reporting how many items are done), touching no state of the store; commitImport then
    // merges and saves on the store's thread. A prepared import never committed leaves only
    // unreferenced folders, which the next opening deletes.
    struct PreparedImport {
        ImportResult result;
        // The new clips, newest last (each went in front of those before it).
        QList<StoredClip> newClips;
        // Items whose content the snapshot holds, with the fingerprint (or the same-picture key)
        // to merge them by.
        QList<QPair<QString, ClipboardItem>> merges;
    };
    using ImportProgress = std::function<void(qsizetype done, qsizetype total)>;
    PreparedImport prepareImport(const QList<ClipboardItem> &items, const StoredManifest &snapshot,
                                 std::int64_t maximumItemBytes,
                                 std::int64_t maximumRepresentationBytes,
                                 const ImportProgress &progress = {}) const;
    ImportResult commitImport(PreparedImport prepared);

    // Moves the older history (a JSON array of items, or else a list of texts) into the store
    // once, verifies every stored representation and writes the marker
    // "LegacyMigration-v1.complete". Safe to run at every start: a finished migration writes
    // nothing, an interrupted one is completed. Throws StoreError::migrationFailed and the
    // errors of storing an item.
    void migrateLegacyHistory(const std::optional<QByteArray> &legacyData,
                              const std::optional<QStringList> &legacyStrings,
                              std::int64_t maximumItemBytes,
                              std::int64_t maximumRepresentationBytes);

    // Files ---------------------------------------------------------------------------------

    // Reads the manifest, falling back to the recovery copy and moving damaged files into a
    // new folder under "Recovery"; never writes over a damaged file. Throws
    // StoreError::cannotReadManifest when damaged files cannot be moved aside, and the file
    // error of restoring the primary from a good copy after the primary was moved aside.
    static LoadedManifest loadManifest(const QString &rootPath, const QString &manifestPath,
                                       const QString &backupManifestPath, FileSystem &fileSystem,
                                       const Clock &clock);
    // Moves the files into a new folder root/Recovery/<time>-<UUID> (0700) and returns its
    // path. Throws StoreError::cannotReadManifest.
    static QString preserveDamagedFiles(const QStringList &filePaths, const QString &rootPath,
                                        FileSystem &fileSystem, const Clock &clock);
    // The largest manifest file read: the largest one written (see HistoryFileWriter). A larger
    // file is damaged or hostile and is set aside like an undecodable one, without being read.
    static constexpr std::int64_t maximumManifestBytes = HistoryFileWriter::maximumManifestBytes;

    // The item form of a stored clip, its representations backed by the blob files. Throws
    // StoreError::invalidStoredPath for a relativePath that leaves the root.
    ClipboardItem resolveClip(const StoredClip &clip) const;
    static ClipboardItem resolveClip(const StoredClip &clip, const QString &rootPath);
    // The fields of that item, its search text as the clip holds it (none when it holds none).
    static ClipboardItem::Fields resolvedFields(const StoredClip &clip, const QString &rootPath);

    struct NewestClips {
        // The newest clips and every pinned one, as opening the history would list them.
        QList<ClipboardItem> clips;
        // How many clips opening the history would list.
        qsizetype clipCount = 0;
    };
    // The newest clips of the history at rootURL, read in time that does not follow the
    // history's size (see NewestClipsFile), less those that opening it and applying the limits
    // at now drops; none when they cannot be told without opening the history. A clip whose
    // search text is kept in a file holds the search text of its other fields instead
    // (ClipboardItem::searchIndexWithoutPayload): no such file is read. Changes nothing; never
    // throws.
    static std::optional<NewestClips> readNewestClips(const QUrl &rootURL, FileSystem &fileSystem,
                                                      const HistoryLimits &limits, Date now);
    // Writes the manifest, then the same bytes as the recovery copy (a failure of the copy
    // only sets latestIssue). Does not change manifest(). Throws
    // StoreError::cannotWriteManifest. Only before saveInBackground.
    void saveManifest(const StoredManifest &manifest);
    // Writes the item's blob files through a staging folder and moves them into place under
    // "Blobs/<ID>"; returns the clip's stored form. Throws
    // StoreError::cannotWriteRepresentation.
    StoredClip writeBlobs(const ClipboardItem &item);
    // Deletes the clips' folders, which the history on disk no longer references, on the
    // remover's thread; a failure becomes latestIssue once it is known.
    void removeBlobFolders(const QList<QUuid> &ids);
    // Deletes one clip's folder when it exists. Throws FileSystemError.
    void removeBlobFolder(const QUuid &id) const;

private:
    // Whether a new clip's blob files are checked against the sizes and hashes its item
    // declares (for items that were not captured here).
    enum class DeclaredContent { trust, verify };
    // A clip's blob files written into a staging folder, not yet in place.
    struct StagedBlobs {
        QString stagingPath;
        QList<StoredPayloadItem> items;
        // The file of a long search text, staged with the payload.
        std::optional<StoredSearchTextFile> searchIndexFile;
    };

    StoredClip writeBlobs(const ClipboardItem &item, const QString &fingerprint,
                          DeclaredContent declared) const;
    // Touches no state of the store: safe on any thread.
    StagedBlobs stageBlobs(const ClipboardItem &item, DeclaredContent declared) const;
    // Moves the staging folder to "Blobs/<ID>" (replacing a folder there) and syncs "Blobs",
    // so that a manifest saved next never references a folder a power cut could undo.
    void placeStagedBlobs(const QString &stagingPath, const QUuid &id) const;
    // Deletes a staging folder after a failed write and throws cannotWriteRepresentation with
    // the description, or with the removal's failure added.
    [[noreturn]] void discardStagingAfter(const QString &description,
                                          const QString &stagingPath) const;

    // Deletes the folders the import wrote and throws cannotWriteRepresentation with both
    // failures when that fails too; else rethrows the exception being handled.
    [[noreturn]] void rollBackImport(const PreparedImport &prepared,
                                     const std::exception &error) const;

    template <typename MakeNewClip>
    RecordOutcome recordContent(const ClipboardItem &item, const QString &fingerprint,
                                const HistoryLimits &limits, MakeNewClip makeNewClip);

    // Creates root/Recovery/<time>-<UUID> (0700) and returns its path. Throws FileSystemError.
    static QString createRecoveryFolder(const QString &rootPath, FileSystem &fileSystem,
                                        const Clock &clock);

    // Refuses "Blobs" and "Recovery" when they are symbolic links (nothing is ever written,
    // moved or deleted through one), and a history whose folders or files at its root another
    // user owns; makes the history's folders private (0700) where they are not and returns
    // the notice that says which were. Throws StoreError::cannotCreateStorage.
    std::optional<QString> secureHistoryFolders();
    // Takes clips with a stored path outside their own folder out of the active history; the
    // manifest that lists them is first copied into a recovery folder. Throws
    // StoreError::cannotReadManifest when that copy cannot be made, and the errors of saving.
    void setAsideClipsWithUnsafePaths();
    // The clip folder names that the records kept beside the active manifest (the recovery
    // copy, the journal, and whatever is preserved under "Recovery") reference; none when a
    // kept manifest cannot be read, so nothing it might reference is known.
    std::optional<QSet<QUuid>> foldersReferencedByKeptManifests() const;
    // The clip folders in "Blobs" that the manifest's clips reference, by the UUID that names
    // them: their own, and any a stored path leads into.
    static QSet<QUuid> foldersReferencedBy(const StoredManifest &manifest);
    void appendIssue(const QString &notice);

    // A clip's search text in a file of its own: written into the clip's folder and made
    // durable when the clip's text is kept apart and no file names it yet
    // (SearchTextFile::isDueFor); before the save that names it. A file that cannot be written
    // leaves the text in the clip's records, as every text was kept before. Returns whether a
    // file was written.
    bool keepSearchTextInFile(StoredClip &clip) const;
    // Once a save replaced before with after, the file that held before's search text, when
    // after names another, is deleted as soon as no saved record can name it any more (see
    // removeRetiredSearchTextFiles).
    void retireSearchTextFile(const StoredClip &before, const StoredClip &after);
    // Deletes the retired files that no saved record names: two whole writes of the history
    // after the change that replaced them, the second begun after the first had put that change
    // in the manifest, so that no journal line before it is still read. A file named again since
    // (the text changed back) is kept.
    void removeRetiredSearchTextFiles();
    // Gives the long search texts that the history read holds in its records (as earlier
    // versions kept them) their files; the history is then written whole once it is saved in
    // the background.
    void keepLongSearchTextsInFiles();
    void keepFirstClipOfEachID();
    // Runs after setAsideClipsWithUnsafePaths, which leaves only clips whose paths stay in
    // their own folders, and before the search texts' files are read (which forgets the names
    // of those that cannot be used). journalReadWhole: applyJournal read every line.
    void removeInterruptedWriteLeftovers(bool manifestReadFromFile, bool journalReadWhole);
    // The names of the files in the clip's folder that the store gives and its records do
    // not: a search text's file, a temporary file of a write to such a file or to one the
    // records name. No link, folder or file of another name, none when the folder is a link or
    // cannot be listed. Reads no state of the store that changes: safe on any thread.
    QStringList leftoverFilesInFolderOf(const StoredClip &clip) const;
    void backfillStoredClips();
    // How many blob files of each clip are missing (clips with none missing left out).
    using MissingRepresentations = QHash<QUuid, qsizetype>;
    // Starts the count of the manifest's blob files that are missing.
    void countMissingRepresentations();
    // Makes the count's notice the latest issue once it is known (waiting for it), unless a
    // notice came after opening: that one is newer.
    void noteMissingRepresentations() const;
    void storeMigratedItem(const ClipboardItem &item, std::int64_t maximumItemBytes,
                           std::int64_t maximumRepresentationBytes);

    QString blobFolderPath(const QUuid &id) const;
    // The representation's file, inside the clip's own folder; none for any other path.
    std::optional<QString> resolvedBlobPath(const StoredClip &clip,
                                            const StoredRepresentation &representation) const;
    // The same as a location that shares the root's text and the record's path when it can.
    std::optional<FileLocation> resolvedBlobFile(const QUuid &clipID,
                                                 const StoredRepresentation &representation) const;
    static std::optional<FileLocation> resolvedBlobFile(const QString &rootPath,
                                                        const QUuid &clipID,
                                                        const StoredRepresentation &representation);
    // Deletes a new clip's folder after the save that would have referenced it failed; when
    // that fails too, throws combinedError with both descriptions.
    void removeUnsavedFolder(const QUuid &id, const QString &saveFailure,
                             StoreError (*combinedError)(QString)) const;
    // Writes working whole and makes it the history at once, before a fold could take the
    // history as it was. Throws what writing throws.
    void writeWholeAndAdopt(const StoredManifest &working);

    // One change of the history: what it changes, for the journal and the listed clips, and
    // the clip folders to delete once it is saved. The change names the places of the clips
    // it takes out or replaces, so that applying it costs what it changes.
    struct Edit {
        ManifestChange change = {};
        QList<QUuid> foldersToRemove = {};
        // A history that takes the place of the one there whole (an import, a migrated item),
        // the change then left empty: always written whole.
        std::optional<StoredManifest> replacement = {};
    };
    // How a change is saved: a removal (it only takes clips out) may write its journal line
    // into the journal's reserve, for it frees space once it is on disk; a new clip's folder,
    // or a migrated item's, is deleted when its save fails (see removeUnsavedFolder), and when
    // that fails too a migrated item's is told as a failed migration.
    enum class Saving { change, removal, newClip, migratedClip };
    // Every change of the history goes through here. Saves the edit, then applies it to the
    // history: appended to the journal (durable before it is applied) or written whole, as
    // m_saving picks. Throws having changed nothing, every file in place, when the save fails.
    // Once the change is on disk, hands the folders it no longer references to the remover. An
    // empty edit changes and saves nothing.
    void save(const Edit &edit, Saving saving, const QUuid &newClipID = {});
    // Runs write, which saves and applies the change; the failures as Saving says.
    template <typename Write> void saveAs(Saving saving, const QUuid &newClipID, Write write);
    // The listed form of what an edit did.
    ClipListChange listChange(const Edit &edit) const;
    // Puts the clip first, in place of the one at replacedIndex (-1: as a new clip), and applies
    // the limits. Throws the limit's error, having changed nothing, when the limits leave no
    // room for the clip, and the save's errors.
    RecordOutcome putFirst(const StoredClip &clip, qsizetype replacedIndex,
                           const HistoryLimits &limits, Date now);
    // The limits, a clip's size counted as what it takes on this history's disk (SizeOnDisk).
    HistoryLimits countedOnDisk(HistoryLimits limits) const;
    // A copy of the history that shares no list with it, for the folding thread.
    StoredManifest copyOfHistory() const;
    // What the store keeps beside its history, so that a change of a few clips costs what it
    // changed rather than a walk of the history: the totals the limits look at, and which
    // contents and ids the history may hold.
    struct Summary {
        HistoryTotals totals;
        // How many clips hold each fingerprint, same-picture key and id, by hash: a key absent
        // here is held by no clip; one present may be (the list then tells which).
        QHash<std::size_t, int> keyCounts;

        static Summary of(const QList<StoredClip> &clips, std::optional<std::int64_t> blockSize);
        void add(const StoredClip &clip);
        void remove(const StoredClip &clip);
        bool mayHoldContent(const StoredFingerprint &fingerprint, const QString &pictureKey) const;
        bool mayHoldID(const QUuid &id) const;
    };
    // The summary of the history, worked out when first needed after the history was replaced
    // whole (see m_summary).
    const Summary &historySummary();
    // Brings a kept summary up to date with clips taken out of the history and put in.
    void updateSummary(const QList<StoredClip> &takenOut, const QList<StoredClip> &putIn);
    // The manifest whole to "History.json" (its error thrown unchanged), then to the recovery
    // copy (a failure there only sets latestIssue).
    void writeManifestFiles(const StoredManifest &manifest);
    // The history as it stands and the journal's lines it holds, for a whole write.
    std::pair<StoredManifest, HistoryFileWriter::FoldedLines> snapshotOfHistory();
    // Applies the changes of a journal that belongs to the manifest just read, up to its first
    // damaged line (the whole journal is then kept under "Recovery", and the journal goes on
    // with the intact lines); deletes one the manifest has outgrown; moves into "Recovery" one
    // that belongs to another manifest, stands beside a history that starts empty, or cannot be
    // read. Makes the writer of the files as they are then. Returns whether the history read
    // holds every change the journal's lines recorded (none missing or unread).
    bool applyJournal(bool manifestReadFromFile);
    // Keeps a copy of the damaged journal's bytes under "Recovery"; returns the folder.
    QString preserveDamagedJournal(const QByteArray &bytes);
    // The mutators' shared shape: replace (or, with nullopt, remove) the first clip with id.
    template <typename Change> ClipListChange changeClip(const QUuid &id, Change change);

    FileSystem &m_fileSystem;
    const Clock &m_clock;
    QString m_rootPath;
    QString m_blobsPath;
    QString m_manifestPath;
    QString m_backupManifestPath;
    QString m_migrationMarkerPath;
    QString m_journalPath;
    QString m_newestClipsPath;
    // Opening found no "History.newest.json" that matches the manifest: the history is written
    // whole once it is saved in the background (see saveInBackground).
    bool m_newestClipsOutdated = false;
    StoredManifest m_manifest;
    // Files of search texts that a saved change replaced, and the generation of the history on
    // disk when it did (see removeRetiredSearchTextFiles).
    struct RetiredSearchTextFile {
        QUuid clipID;
        RelativePath path;
        std::int64_t generation = 0;
    };
    QList<RetiredSearchTextFile> m_retiredSearchTextFiles;
    // The file system's block size, in which the limits count the room clips take.
    std::optional<std::int64_t> m_blockSize;
    // The summary of m_manifest.clips: kept up to date by the changes made in place, and
    // forgotten when the history is replaced whole.
    std::optional<Summary> m_summary;
    // Mutable: latestIssue() adds the missing-file count's notice when it first looks.
    mutable std::optional<QString> m_latestIssue;
    // Writes the files; used by the folding thread too.
    std::optional<HistoryFileWriter> m_writer;
    // Whether changes are written whole or journalled, and the clip folders whose sync waits
    // for the next save. Mutable: an import places its folders (a const step) on a worker.
    mutable HistorySaving m_saving;
    // Held while the history changes, and while the folding thread copies it.
    std::mutex m_historyMutex;
    std::unique_ptr<JournalFoldingThread> m_foldingThread;
    // Deletes the folders of clips the history on disk no longer lists. Mutable: the latest
    // issue takes its failures when it is looked at, and folders are placed (forget) by const
    // steps.
    mutable ClipFolderRemover m_folderRemover;
    // Deletes the files crashes left in the folders of the clips opened with. Mutable: it is
    // told of the files written into those folders, which const steps write.
    mutable ClipFolderTidier m_folderTidier;
    // Held through finishSaving, so that every caller returns once the history is tidied, and
    // while saveInBackground publishes the stage and the folding thread together.
    std::mutex m_finishMutex;
    // The count of missing blob files, and the latest issue as opening left it. Last, so
    // that the counting thread (which reads m_rootPath) ends before any member goes.
    std::optional<QString> m_issueWhenOpened;
    mutable std::future<MissingRepresentations> m_missingRepresentations;
};

} // namespace pellora
