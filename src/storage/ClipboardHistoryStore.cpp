#include "storage/ClipboardHistoryStore.h"

#include "platform/clock/Clock.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/SameContent.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace pellora {

namespace {

FileSystem &localFileSystem()
{
    static PosixFileSystem fileSystem;
    return fileSystem;
}

const Clock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

// The root as an absolute path without a trailing "/". A URL that is not a local file or names
// no absolute folder is refused: the history would land wherever the process happens to run.
QString standardizedLocalPath(const QUrl &url)
{
    const QString localPath = url.isLocalFile() ? url.toLocalFile() : QString();
    if (!QDir::isAbsolutePath(localPath) || localPath.contains(QChar::Null))
        throw HistoryStoreError::cannotCreateStorage(
            historyStoreTexts().rootNotAbsoluteLocalFolder.arg(url.toDisplayString()));
    QString path = QDir::cleanPath(localPath);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QUrl ClipboardHistoryStore::defaultRootURL()
{
    return defaultRootURL(QProcessEnvironment::systemEnvironment());
}

QUrl ClipboardHistoryStore::defaultRootURL(const QProcessEnvironment &environment)
{
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (!QDir::isAbsolutePath(dataHome)) {
        const QString home = environment.value(QStringLiteral("HOME"));
        if (!QDir::isAbsolutePath(home))
            throw StoreError::cannotCreateStorage(historyStoreTexts().dataFolderUnavailable);
        dataHome = home + QStringLiteral("/.local/share");
    }
    return QUrl::fromLocalFile(QDir::cleanPath(dataHome + QStringLiteral("/Pellora/History")));
}

ClipboardHistoryStore::ClipboardHistoryStore(const QUrl &rootURL)
    : ClipboardHistoryStore(rootURL, localFileSystem(), systemClock())
{
}

ClipboardHistoryStore::ClipboardHistoryStore(const QUrl &rootURL, FileSystem &fileSystem,
                                             const Clock &clock)
    : m_fileSystem(fileSystem)
    , m_clock(clock)
    , m_rootPath(standardizedLocalPath(rootURL))
    , m_blobsPath(m_rootPath + QStringLiteral("/Blobs"))
    , m_manifestPath(m_rootPath + QStringLiteral("/History.json"))
    , m_backupManifestPath(m_rootPath + QStringLiteral("/History.backup.json"))
    , m_migrationMarkerPath(m_rootPath + QStringLiteral("/LegacyMigration-v1.complete"))
    , m_journalPath(m_rootPath + QStringLiteral("/History.journal"))
{
    try {
        m_fileSystem.createFolder(m_rootPath, FolderCreation::withIntermediates,
                                  FileSystem::privateFolderPermissions);
        if (!m_fileSystem.isSymbolicLink(m_blobsPath))
            m_fileSystem.createFolder(m_blobsPath, FolderCreation::withIntermediates,
                                      FileSystem::privateFolderPermissions);
    } catch (const std::exception &error) {
        throw StoreError::cannotCreateStorage(describeError(error));
    }
    const std::optional<QString> foldersNotice = secureHistoryFolders();
    LoadedManifest loaded =
        loadManifest(m_rootPath, m_manifestPath, m_backupManifestPath, m_fileSystem, m_clock);
    m_manifest = std::move(loaded.manifest);
    m_latestIssue = std::move(loaded.notice);
    applyJournal(loaded.readFromFile);
    if (foldersNotice)
        appendIssue(*foldersNotice);
    keepFirstClipOfEachID();
    setAsideClipsWithUnsafePaths();
    removeInterruptedWriteLeftovers(loaded.readFromFile);
    backfillStoredClips();
    countMissingRepresentations();
}

const std::optional<QString> &ClipboardHistoryStore::latestIssue() const
{
    noteMissingRepresentations();
    return m_latestIssue;
}

std::optional<QString> ClipboardHistoryStore::takeLatestIssue()
{
    noteMissingRepresentations();
    return std::exchange(m_latestIssue, std::nullopt);
}

QList<ClipboardItem> ClipboardHistoryStore::listClips(std::optional<qsizetype> maximumCount) const
{
    qsizetype count = m_manifest.clips.size();
    if (maximumCount)
        count = std::clamp<qsizetype>(*maximumCount, 0, count);
    QList<ClipboardItem> items;
    items.reserve(count);
    for (qsizetype index = 0; index < count; ++index)
        items.append(resolveClip(m_manifest.clips[index]));
    return items;
}

void ClipboardHistoryStore::saveReferencingNewFolder(const StoredManifest &working,
                                                     const QUuid &newFolderID,
                                                     StoreError (*combinedError)(QString))
{
    try {
        saveManifest(working);
    } catch (const std::exception &saveError) {
        try {
            removeBlobFolder(newFolderID);
        } catch (const std::exception &removalError) {
            throw combinedError(describeError(saveError) +
                                historyStoreTexts().uncommittedPayloadNotRemoved +
                                describeError(removalError));
        }
        throw;
    }
}

void ClipboardHistoryStore::commit(StoredManifest working, const QList<QUuid> &foldersToRemove)
{
    if (m_saver) {
        handOverSave(working, foldersToRemove);
        m_manifest = std::move(working);
        return;
    }
    saveManifest(working);
    m_manifest = std::move(working);
    removeBlobFolders(foldersToRemove);
}

bool isOutOfSpace(const FileSystemError &error)
{
    return error.errorNumber() == ENOSPC || error.errorNumber() == EDQUOT;
}

void ClipboardHistoryStore::commitRemoval(StoredManifest working, const QList<QUuid> &removedIDs)
{
    if (m_saver) {
        commit(std::move(working), removedIDs);
        return;
    }
    QByteArray bytes;
    try {
        bytes = encodedManifest(working);
        writeManifestFiles(bytes);
    } catch (const FileSystemError &error) {
        if (!isOutOfSpace(error))
            throw StoreError::cannotWriteManifest(error.errorDescription());
        // The user is freeing space: the removed clips' files go first, then the save is
        // tried again. Should it still fail, those clips stay listed without their files, as
        // clips whose files went missing; the next removal commits them.
        removeBlobFolders(removedIDs);
        try {
            writeManifestFiles(bytes);
        } catch (const std::exception &retryError) {
            throw StoreError::cannotWriteManifest(describeError(retryError));
        }
        m_manifest = std::move(working);
        return;
    } catch (const std::exception &error) {
        throw StoreError::cannotWriteManifest(describeError(error));
    }
    m_manifest = std::move(working);
    removeBlobFolders(removedIDs);
}

namespace {

QList<QUuid> idsOf(const QList<StoredClip> &clips)
{
    QList<QUuid> ids;
    ids.reserve(clips.size());
    for (const StoredClip &clip : clips)
        ids.append(clip.id);
    return ids;
}

// The error for a clip that pruning dropped right after it was put first: the byte limit, or
// the count or age limit when those alone leave no room for it.
HistoryStoreError limitReachedError(const StoredClip &clip, const HistoryLimits &limits, Date now)
{
    if (limitsRefuseNewestClip(clip, limits, now) || !limits.maximumTotalBytes)
        return HistoryStoreError::historyLimitReached();
    return HistoryStoreError::storageLimitReached(*limits.maximumTotalBytes);
}

} // namespace

ClipboardHistoryStore::RecordOutcome
ClipboardHistoryStore::record(const ClipboardItem &item, const HistoryLimits &limits,
                              std::int64_t maximumItemBytes,
                              std::int64_t maximumRepresentationBytes)
{
    // Computed once: for an image it decodes the picture and encodes it as PNG again.
    const QString fingerprint = item.duplicateFingerprint();
    return recordContent(item, fingerprint, limits, [&] {
        validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes);
        return writeBlobs(item, fingerprint, DeclaredContent::trust);
    });
}

ClipboardHistoryStore::PreparedRecord
ClipboardHistoryStore::prepareRecord(const ClipboardItem &item, std::int64_t maximumItemBytes,
                                     std::int64_t maximumRepresentationBytes) const
{
    PreparedRecord prepared(item, item.duplicateFingerprint(), m_fileSystem);
    try {
        validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes);
        StagedBlobs staged = stageBlobs(item, DeclaredContent::trust);
        prepared.m_stagingPath = std::move(staged.stagingPath);
        prepared.m_storedItems = std::move(staged.items);
    } catch (const std::exception &) {
        prepared.m_failure = std::current_exception();
    }
    return prepared;
}

ClipboardHistoryStore::RecordOutcome ClipboardHistoryStore::record(PreparedRecord prepared,
                                                                   const HistoryLimits &limits)
{
    return recordContent(prepared.m_item, prepared.m_fingerprint, limits, [&] {
        if (prepared.m_failure)
            std::rethrow_exception(prepared.m_failure);
        const QString stagingPath = std::exchange(prepared.m_stagingPath, QString());
        try {
            placeStagedBlobs(stagingPath, prepared.m_item.id());
        } catch (const std::exception &error) {
            discardStagingAfter(describeError(error), stagingPath);
        }
        return StoredClip::storedForm(prepared.m_item, std::move(prepared.m_storedItems),
                                      prepared.m_fingerprint);
    });
}

template <typename MakeNewClip>
ClipboardHistoryStore::RecordOutcome
ClipboardHistoryStore::recordContent(const ClipboardItem &item, const QString &fingerprint,
                                     const HistoryLimits &limits, MakeNewClip makeNewClip)
{
    const Date now = item.lastCopiedAt();
    const qsizetype duplicate = indexOfSameContent(m_manifest.clips, item, fingerprint);
    if (duplicate >= 0) {
        StoredClip refreshed = m_manifest.clips[duplicate].refreshedByCopy(item);
        // A fingerprint of an earlier form is brought up to date on the way.
        refreshed.contentFingerprint = fingerprint;
        StoredManifest working = m_manifest;
        working.clips.removeAt(duplicate);
        working.clips.prepend(refreshed);
        const QList<StoredClip> dropped = pruneClips(working, limits, now);
        if (!working.containsClip(refreshed.id))
            throw limitReachedError(refreshed, limits, now);
        commit(std::move(working), idsOf(dropped));
        return {resolveClip(refreshed), true};
    }

    const qsizetype stored = m_manifest.indexOfClip(item.id());
    if (stored >= 0)
        return {resolveClip(m_manifest.clips[stored]), false};

    const StoredClip newClip = makeNewClip();
    StoredManifest working = m_manifest;
    working.clips.prepend(newClip);
    const QList<StoredClip> dropped = pruneClips(working, limits, now);
    if (!working.containsClip(newClip.id)) {
        try {
            removeBlobFolder(newClip.id);
        } catch (const std::exception &) {
            // The folder is not referenced; the limit is what the user must hear about.
        }
        throw limitReachedError(newClip, limits, now);
    }
    if (m_saver) {
        commit(std::move(working), idsOf(dropped));
        return {resolveClip(newClip), false};
    }
    saveReferencingNewFolder(working, newClip.id, &StoreError::cannotWriteManifest);
    m_manifest = std::move(working);
    removeBlobFolders(idsOf(dropped));
    return {resolveClip(newClip), false};
}

// PreparedRecord -------------------------------------------------------------------------------

ClipboardHistoryStore::PreparedRecord::PreparedRecord(ClipboardItem item, QString fingerprint,
                                                      FileSystem &fileSystem)
    : m_item(std::move(item))
    , m_fingerprint(std::move(fingerprint))
    , m_fileSystem(&fileSystem)
{
}

ClipboardHistoryStore::PreparedRecord::PreparedRecord(PreparedRecord &&other) noexcept
    : m_item(other.m_item)
    , m_fingerprint(std::move(other.m_fingerprint))
    , m_fileSystem(other.m_fileSystem)
    , m_stagingPath(std::exchange(other.m_stagingPath, QString()))
    , m_storedItems(std::move(other.m_storedItems))
    , m_failure(std::move(other.m_failure))
{
}

ClipboardHistoryStore::PreparedRecord &
ClipboardHistoryStore::PreparedRecord::operator=(PreparedRecord &&other) noexcept
{
    if (this != &other) {
        discardStaging();
        m_item = other.m_item;
        m_fingerprint = std::move(other.m_fingerprint);
        m_fileSystem = other.m_fileSystem;
        m_stagingPath = std::exchange(other.m_stagingPath, QString());
        m_storedItems = std::move(other.m_storedItems);
        m_failure = std::move(other.m_failure);
    }
    return *this;
}

ClipboardHistoryStore::PreparedRecord::~PreparedRecord()
{
    discardStaging();
}

void ClipboardHistoryStore::PreparedRecord::discardStaging()
{
    const QString path = std::exchange(m_stagingPath, QString());
    if (path.isEmpty())
        return;
    try {
        m_fileSystem->removeItem(path);
    } catch (const std::exception &) {
        // Unreferenced: the next opening of the history deletes it.
    }
}

template <typename Change>
QList<ClipboardItem> ClipboardHistoryStore::changeClip(const QUuid &id, Change change)
{
    const qsizetype index = m_manifest.indexOfClip(id);
    if (index < 0)
        return listClips();
    const std::optional<StoredClip> replacement = change(m_manifest.clips[index]);
    StoredManifest working = m_manifest;
    if (replacement) {
        working.clips[index] = *replacement;
        commit(std::move(working));
    } else {
        working.clips.removeAt(index);
        commitRemoval(std::move(working), {id});
    }
    return listClips();
}

QList<ClipboardItem> ClipboardHistoryStore::removeClip(const QUuid &id)
{
    return changeClip(id, [](const StoredClip &) { return std::optional<StoredClip>(); });
}

QList<ClipboardItem> ClipboardHistoryStore::setPinned(const QUuid &id, bool pinned)
{
    return changeClip(id, [&](const StoredClip &clip) {
        return std::optional(clip.updatingPinAndUse(pinned, std::nullopt));
    });
}

QList<ClipboardItem> ClipboardHistoryStore::markUsed(const QUuid &id, Date date)
{
    return changeClip(id, [&](const StoredClip &clip) {
        return std::optional(clip.updatingPinAndUse(std::nullopt, date));
    });
}

QList<ClipboardItem> ClipboardHistoryStore::updateDetails(const QUuid &id, const QString &title,
                                                          const std::optional<QString> &note,
                                                          const std::optional<QString> &editedText)
{
    return changeClip(id, [&](const StoredClip &clip) {
        const ClipboardItem item = resolveClip(clip).updatingDetails(title, note, editedText);
        return std::optional(clip.updatingMetadata(item));
    });
}

QList<ClipboardItem>
ClipboardHistoryStore::updateImageAnalysis(const QUuid &id,
                                           const std::optional<QString> &recognizedText,
                                           const QStringList &recognizedQRPayloads)
{
    return changeClip(id, [&](const StoredClip &clip) {
        const ClipboardItem item =
            resolveClip(clip).updatingImageAnalysis(recognizedText, recognizedQRPayloads);
        return std::optional(clip.updatingMetadata(item));
    });
}

QList<ClipboardItem>
ClipboardHistoryStore::updateSnippet(const QUuid &id,
                                     const std::optional<SnippetDefinition> &snippet)
{
    return changeClip(id, [&](const StoredClip &clip) {
        return std::optional(clip.updatingMetadata(resolveClip(clip).updatingSnippet(snippet)));
    });
}

QList<ClipboardItem>
ClipboardHistoryStore::updateTitleAndSnippet(const QUuid &id, const QString &title,
                                             const std::optional<SnippetDefinition> &snippet)
{
    return changeClip(id, [&](const StoredClip &clip) {
        const ClipboardItem stored = resolveClip(clip);
        const ClipboardItem item =
            stored.updatingDetails(title, stored.note(), stored.editedText()).updatingSnippet(snippet);
        return std::optional(clip.updatingMetadata(item));
    });
}

QList<ClipboardItem> ClipboardHistoryStore::applyStorageLimits(const HistoryLimits &limits,
                                                               Date date)
{
    StoredManifest working = m_manifest;
    const QList<StoredClip> dropped = pruneClips(working, limits, date);
    if (!dropped.isEmpty())
        commit(std::move(working), idsOf(dropped));
    return listClips();
}

QList<ClipboardItem> ClipboardHistoryStore::clearClips(HistoryClearRange range, Date referenceDate)
{
    const std::optional<Date> cutoff = clearRangeCutoff(range, referenceDate);
    const auto selects = [&](const StoredClip &clip) {
        if (range == HistoryClearRange::everything)
            return true;
        if (clip.pinned())
            return false;
        return !cutoff || clip.copyDate() >= *cutoff;
    };
    QList<QUuid> selected;
    for (const StoredClip &clip : m_manifest.clips) {
        if (selects(clip))
            selected.append(clip.id);
    }
    if (selected.isEmpty())
        return listClips();
    const QSet<QUuid> selectedIDs(selected.cbegin(), selected.cend());
    StoredManifest working = m_manifest;
    working.clips.removeIf([&](const StoredClip &clip) { return selectedIDs.contains(clip.id); });
    commitRemoval(std::move(working), selected);
    return listClips();
}

} // namespace pellora
