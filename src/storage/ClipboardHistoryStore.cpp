#include "storage/ClipboardHistoryStore.h"

#include "platform/clock/Clock.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "storage/HistoryStoreTexts.h"

#include <QDir>
#include <QSet>
#include <algorithm>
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

QString standardizedLocalPath(const QUrl &url)
{
    QString path = QDir::cleanPath(url.toLocalFile());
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
{
    try {
        m_fileSystem.createFolder(m_rootPath, FolderCreation::withIntermediates,
                                  FileSystem::privateFolderPermissions);
        m_fileSystem.createFolder(m_blobsPath, FolderCreation::withIntermediates,
                                  FileSystem::privateFolderPermissions);
    } catch (const std::exception &error) {
        throw StoreError::cannotCreateStorage(describeError(error));
    }
    LoadedManifest loaded =
        loadManifest(m_rootPath, m_manifestPath, m_backupManifestPath, m_fileSystem, m_clock);
    m_manifest = std::move(loaded.manifest);
    m_latestIssue = std::move(loaded.notice);
    removeStagingLeftovers();
    backfillStoredClips();
    reportMissingRepresentations();
}

std::optional<QString> ClipboardHistoryStore::takeLatestIssue()
{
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
    saveManifest(working);
    m_manifest = std::move(working);
    removeBlobFolders(foldersToRemove);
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

qsizetype indexOfFingerprint(const QList<StoredClip> &clips, const QString &fingerprint)
{
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (clips[index].contentFingerprint == fingerprint)
            return index;
    }
    return -1;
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
    const Date now = item.lastCopiedAt();
    const qsizetype duplicate = indexOfFingerprint(m_manifest.clips, item.duplicateFingerprint());
    if (duplicate >= 0) {
        const StoredClip refreshed = m_manifest.clips[duplicate].refreshedByCopy(item);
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

    validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes);
    const StoredClip newClip = writeBlobs(item);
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
    saveReferencingNewFolder(working, newClip.id, &StoreError::cannotWriteManifest);
    m_manifest = std::move(working);
    removeBlobFolders(idsOf(dropped));
    return {resolveClip(newClip), false};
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
        commit(std::move(working), {id});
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
    commit(std::move(working), selected);
    return listClips();
}

} // namespace pellora
