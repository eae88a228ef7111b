#include "storage/ClipboardHistoryStore.h"

#include "platform/clock/Clock.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/NewestClipsFile.h"
#include "storage/SameContent.h"
#include "storage/SearchTextFile.h"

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

// The files of a history root that a start reads before opening it, too.
QString manifestPathIn(const QString &root)
{
    return root + QStringLiteral("/History.json");
}

QString journalPathIn(const QString &root)
{
    return root + QStringLiteral("/History.journal");
}

QString newestClipsPathIn(const QString &root)
{
    return root + QStringLiteral("/History.newest.json");
}

// A stored clip (its item form) after its content was copied again as copy: the copy's date,
// the copy's source where it names one, and everything else the clip's own. Its search text
// is made afresh from those, so the clip stays found by its recognized text, QR payloads, note
// and edits: the copy's search text knows none of them.
ClipboardItem copiedAgain(const ClipboardItem &stored, const ClipboardItem &copy)
{
    const std::optional<QString> &bundleIdentifier =
        copy.sourceApplicationBundleIdentifier() ? copy.sourceApplicationBundleIdentifier()
                                                 : stored.sourceApplicationBundleIdentifier();
    return stored.updatingLastCopied(copy.lastCopiedAt(), copy.sourceApplicationName(),
                                     bundleIdentifier, copy.sourceApplicationIconReference());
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
    , m_manifestPath(manifestPathIn(m_rootPath))
    , m_backupManifestPath(m_rootPath + QStringLiteral("/History.backup.json"))
    , m_migrationMarkerPath(m_rootPath + QStringLiteral("/LegacyMigration-v1.complete"))
    , m_journalPath(journalPathIn(m_rootPath))
    , m_newestClipsPath(newestClipsPathIn(m_rootPath))
    , m_folderRemover(fileSystem, m_blobsPath)
    , m_folderTidier(fileSystem, m_blobsPath)
{
    try {
        const bool rootIsNew = !m_fileSystem.exists(m_rootPath);
        const bool blobsAreNew = !m_fileSystem.exists(m_blobsPath);
        m_fileSystem.createFolder(m_rootPath, FolderCreation::withIntermediates,
                                  FileSystem::privateFolderPermissions);
        if (!m_fileSystem.isSymbolicLink(m_blobsPath))
            m_fileSystem.createFolder(m_blobsPath, FolderCreation::withIntermediates,
                                      FileSystem::privateFolderPermissions);
        // New folders are durable before anything saved in them is reported saved: a power
        // cut must not take a new history's folder, and every clip in it, away.
        if (rootIsNew)
            m_fileSystem.syncFolder(m_rootPath.left(m_rootPath.lastIndexOf(u'/')));
        if (rootIsNew || blobsAreNew)
            m_fileSystem.syncFolder(m_rootPath);
    } catch (const std::exception &error) {
        throw StoreError::cannotCreateStorage(describeError(error));
    }
    m_blockSize = m_fileSystem.blockSize(m_rootPath);
    const std::optional<QString> foldersNotice = secureHistoryFolders();
    LoadedManifest loaded =
        loadManifest(m_rootPath, m_manifestPath, m_backupManifestPath, m_fileSystem, m_clock);
    m_manifest = std::move(loaded.manifest);
    m_latestIssue = std::move(loaded.notice);
    const bool journalReadWhole = applyJournal(loaded.readFromFile);
    if (foldersNotice)
        appendIssue(*foldersNotice);
    keepFirstClipOfEachID();
    setAsideClipsWithUnsafePaths();
    removeInterruptedWriteLeftovers(loaded.readFromFile, journalReadWhole);
    SearchTextFile::readTexts(m_manifest.clips, m_rootPath, m_fileSystem);
    keepLongSearchTextsInFiles();
    backfillStoredClips();
    countMissingRepresentations();
}

std::optional<ClipboardHistoryStore::NewestClips>
ClipboardHistoryStore::readNewestClips(const QUrl &rootURL, FileSystem &fileSystem,
                                       const HistoryLimits &limits, Date now)
{
    try {
        const QString root = standardizedLocalPath(rootURL);
        const QString journalPath = journalPathIn(root);
        std::optional<NewestClipsFile::Contents> read =
            NewestClipsFile::read(fileSystem, newestClipsPathIn(root), manifestPathIn(root));
        if (!read)
            return std::nullopt;
        if (fileSystem.exists(journalPath)) {
            const ManifestJournal journal = ManifestJournal::read(
                fileSystem.readFile(journalPath, maximumManifestBytes), read->newest);
            // Whatever the opening must decide about (a damaged journal, one of another
            // manifest) is left to it.
            if (journal.unreadLines > 0 || !journal.header)
                return std::nullopt;
            if (!journal.isOlderThan(read->newest)) {
                if (!journal.belongsTo(read->newest) ||
                    !NewestClipsFile::replayJournal(*read, journal))
                    return std::nullopt;
            }
        }
        // Nothing the limits drop at opening is shown or answered meanwhile.
        HistoryLimits countedOnDisk = limits;
        countedOnDisk.blockSize = fileSystem.blockSize(root);
        NewestClipsFile::applyLimits(*read, countedOnDisk, now);
        NewestClips result;
        result.clipCount = read->clipCount;
        result.clips.reserve(read->newest.clips.size());
        for (const StoredClip &clip : std::as_const(read->newest.clips)) {
            ClipboardItem::Fields fields = resolvedFields(clip, root);
            // A search text kept in a file is as long as the copy: reading, checking and
            // decoding those of the newest clips would make the first answer wait for every
            // large text among them. The whole history reads them; until it takes the newest
            // clips' place, such a clip is found by its other fields, and its payload, which
            // is as large, is not read for it either.
            if (clip.searchIndexFile && !fields.searchIndex)
                fields.searchIndex = ClipboardItem::searchIndexWithoutPayload(fields);
            result.clips.append(ClipboardItem(std::move(fields)));
        }
        return result;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

const std::optional<QString> &ClipboardHistoryStore::latestIssue() const
{
    noteMissingRepresentations();
    if (std::optional<QString> failure = m_folderRemover.takeFailure())
        m_latestIssue = std::move(failure);
    if (std::optional<QString> failure = m_folderTidier.takeFailure())
        m_latestIssue = std::move(failure);
    return m_latestIssue;
}

std::optional<QString> ClipboardHistoryStore::takeLatestIssue()
{
    latestIssue();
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

void ClipboardHistoryStore::removeUnsavedFolder(const QUuid &id, const QString &saveFailure,
                                                StoreError (*combinedError)(QString)) const
{
    try {
        removeBlobFolder(id);
    } catch (const std::exception &removalError) {
        throw combinedError(saveFailure + historyStoreTexts().uncommittedPayloadNotRemoved +
                            describeError(removalError));
    }
}

void ClipboardHistoryStore::writeWholeAndAdopt(const StoredManifest &working)
{
    // The clip folders it lists are durable before it is.
    if (m_saving.takeBlobsSync()) {
        try {
            m_fileSystem.syncFolder(m_blobsPath);
        } catch (const std::exception &) {
            m_saving.blobsSyncNotDone();
            throw;
        }
    }
    std::optional<QString> notice;
    try {
        notice = m_writer->writeWhole([&] { return std::pair(working, m_writer->linesHeldNow()); },
                                      [&] {
                                          const std::lock_guard held(m_historyMutex);
                                          m_manifest = working;
                                      });
    } catch (const FileSystemError &error) {
        if (error.operation() == FileOperation::syncFolder) {
            // Renamed into place, but perhaps not for good: the change is refused, so the
            // history as it was goes back in its place, lest the refused one be found later.
            try {
                m_writer->writeWhole(
                    [&] { return std::pair(m_manifest, m_writer->linesHeldNow()); });
            } catch (const std::exception &) {
            }
        }
        throw;
    }
    if (notice)
        m_latestIssue = notice;
}

namespace {

// Changes of one kind each, with the places of the clips they take out or replace where known
// (see ClipChange::places).
ManifestChange puttingFirst(const StoredClip &clip, const QList<QUuid> &removed,
                            const QList<qsizetype> &places)
{
    ManifestChange change;
    change.front = {clip};
    change.removed = removed;
    change.places = places;
    return change;
}

ManifestChange replacing(const StoredClip &clip, qsizetype place)
{
    ManifestChange change;
    change.changed = {clip};
    change.places = {place};
    return change;
}

ManifestChange removing(const QList<QUuid> &ids, const QList<qsizetype> &places = {})
{
    ManifestChange change;
    change.removed = ids;
    change.places = places;
    return change;
}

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
    return recordContent(item, fingerprint, countedOnDisk(limits), [&] {
        validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes, m_blockSize);
        return writeBlobs(item, fingerprint, DeclaredContent::trust);
    });
}

ClipboardHistoryStore::PreparedRecord
ClipboardHistoryStore::prepareRecord(const ClipboardItem &item, std::int64_t maximumItemBytes,
                                     std::int64_t maximumRepresentationBytes) const
{
    PreparedRecord prepared(item, item.duplicateFingerprint(), m_fileSystem);
    try {
        validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes, m_blockSize);
        StagedBlobs staged = stageBlobs(item, DeclaredContent::trust);
        prepared.m_stagingPath = std::move(staged.stagingPath);
        prepared.m_storedItems = std::move(staged.items);
        prepared.m_searchIndexFile = std::move(staged.searchIndexFile);
    } catch (const std::exception &) {
        prepared.m_failure = std::current_exception();
    }
    return prepared;
}

ClipboardHistoryStore::RecordOutcome ClipboardHistoryStore::record(PreparedRecord prepared,
                                                                   const HistoryLimits &limits)
{
    return recordContent(prepared.m_item, prepared.m_fingerprint, countedOnDisk(limits), [&] {
        if (prepared.m_failure)
            std::rethrow_exception(prepared.m_failure);
        const QString stagingPath = std::exchange(prepared.m_stagingPath, QString());
        try {
            placeStagedBlobs(stagingPath, prepared.m_item.id());
        } catch (const std::exception &error) {
            discardStagingAfter(describeError(error), stagingPath);
        }
        return StoredClip::storedForm(prepared.m_item, std::move(prepared.m_storedItems),
                                      prepared.m_fingerprint, prepared.m_searchIndexFile);
    });
}

template <typename MakeNewClip>
ClipboardHistoryStore::RecordOutcome
ClipboardHistoryStore::recordContent(const ClipboardItem &item, const QString &fingerprint,
                                     const HistoryLimits &limits, MakeNewClip makeNewClip)
{
    const Date now = item.lastCopiedAt();
    const StoredFingerprint storedFingerprint(fingerprint);
    // The history is looked through only when it may hold the content.
    const qsizetype duplicate =
        historySummary().mayHoldContent(storedFingerprint, samePictureKey(item))
            ? indexOfSameContent(m_manifest.clips, item, storedFingerprint)
            : -1;
    if (duplicate >= 0) {
        const StoredClip stored = std::as_const(m_manifest.clips)[duplicate];
        StoredClip refreshed = stored.refreshedByCopy(copiedAgain(resolveClip(stored), item));
        // A fingerprint of an earlier form is brought up to date on the way.
        refreshed.contentFingerprint = storedFingerprint;
        keepSearchTextInFile(refreshed);
        RecordOutcome outcome = putFirst(refreshed, duplicate, limits, now);
        retireSearchTextFile(stored, refreshed);
        outcome.wasDuplicate = true;
        return outcome;
    }

    const qsizetype stored =
        historySummary().mayHoldID(item.id()) ? m_manifest.indexOfClip(item.id()) : -1;
    if (stored >= 0)
        return {resolveClip(m_manifest.clips[stored]), false, {}};

    const StoredClip newClip = makeNewClip();
    try {
        return putFirst(newClip, -1, limits, now);
    } catch (const HistoryStoreError &error) {
        if (m_manifest.containsClip(newClip.id))
            throw;
        // Refused by the limits: the folder is not referenced, and the limit is what the user
        // must hear about. (A failed save has deleted it already.)
        try {
            removeBlobFolder(newClip.id);
        } catch (const std::exception &) {
        }
        throw;
    }
}

ClipboardHistoryStore::RecordOutcome ClipboardHistoryStore::putFirst(const StoredClip &clip,
                                                                     qsizetype replacedIndex,
                                                                     const HistoryLimits &limits,
                                                                     Date now)
{
    const QList<StoredClip> &clips = std::as_const(m_manifest.clips);
    const StoredClip *replaced = replacedIndex >= 0 ? &clips.at(replacedIndex) : nullptr;
    HistoryTotals totals = historySummary().totals;
    if (pruningDropsClipPutFirst(totals, replaced, clip, limits, now))
        throw limitReachedError(clip, limits, now);
    if (replaced)
        totals.remove(*replaced);
    totals.add(clip);

    // What the limits drop once the clip is first, found without changing the history: from
    // the end of the list when only a few go by the count, else by pruning a copy.
    QList<StoredClip> dropped;
    QList<qsizetype> places;
    if (const std::optional<QList<qsizetype>> positions =
            positionsOnlyTheCountRuleDrops(clips, limits, now, totals, replacedIndex)) {
        for (const qsizetype position : *positions) {
            dropped.prepend(clips.at(position));
            places.prepend(position);
        }
    } else {
        StoredManifest working = m_manifest;
        if (replacedIndex >= 0)
            working.clips.removeAt(replacedIndex);
        working.clips.prepend(clip);
        dropped = pruneClips(working, limits, now);
        if (!working.containsClip(clip.id))
            throw limitReachedError(clip, limits, now);
    }

    // A clip moved to the front is taken out of its place, and its folder kept.
    QList<QUuid> removed = idsOf(dropped);
    QList<StoredClip> takenOut = dropped;
    if (replaced) {
        removed.prepend(clip.id);
        places.prepend(replacedIndex);
        takenOut.prepend(*replaced);
    }
    const Edit edit{.change = puttingFirst(clip, removed, places),
                    .foldersToRemove = idsOf(dropped)};
    save(edit, replaced ? Saving::change : Saving::newClip, clip.id);
    updateSummary(takenOut, {clip});
    return {resolveClip(clip), false, listChange(edit)};
}

void ClipboardHistoryStore::save(const Edit &edit, Saving saving, const QUuid &newClipID)
{
    if (!edit.replacement && edit.change.isEmpty())
        return;
    const HistorySaving::Change change =
        edit.replacement ? HistorySaving::Change::replacement : HistorySaving::Change::edit;
    if (m_saving.writeFor(change, m_writer->acceptsChanges()) == HistorySaving::Write::journal) {
        const QByteArray line = edit.change.encodedLine();
        // A removal may write its line into the journal's reserve: it gives the space back
        // once it is on disk.
        const HistoryFileWriter::Reserve reserve = saving == Saving::removal
                                                       ? HistoryFileWriter::Reserve::mayBeUsed
                                                       : HistoryFileWriter::Reserve::kept;
        saveAs(saving, newClipID, [&] {
            const std::lock_guard held(m_historyMutex);
            const bool syncsBlobs = m_saving.takeBlobsSync();
            try {
                m_writer->appendToJournal(line, 1, syncsBlobs, reserve);
            } catch (const std::exception &) {
                if (syncsBlobs)
                    m_saving.blobsSyncNotDone();
                throw;
            }
            edit.change.applyTo(m_manifest.clips);
        });
        if (m_foldingThread)
            m_foldingThread->journalGrew();
    } else if (edit.replacement) {
        saveAs(saving, newClipID, [&] { writeWholeAndAdopt(*edit.replacement); });
        m_summary.reset();
    } else {
        StoredManifest working = m_manifest;
        edit.change.applyTo(working.clips);
        saveAs(saving, newClipID, [&] { writeWholeAndAdopt(working); });
    }
    // On disk now: the folders it no longer references go, off this thread.
    m_folderRemover.remove(edit.foldersToRemove);
    removeRetiredSearchTextFiles();
}

template <typename Write>
void ClipboardHistoryStore::saveAs(Saving saving, const QUuid &newClipID, Write write)
{
    try {
        write();
    } catch (const std::exception &error) {
        const QString description = plainDescription(error);
        if (saving == Saving::newClip || saving == Saving::migratedClip)
            removeUnsavedFolder(newClipID, description,
                                saving == Saving::migratedClip ? &StoreError::migrationFailed
                                                               : &StoreError::cannotWriteManifest);
        throw StoreError::cannotWriteManifest(description);
    }
}

ClipListChange ClipboardHistoryStore::listChange(const Edit &edit) const
{
    ClipListChange change;
    change.removed = edit.change.removed;
    change.places = edit.change.places;
    for (const StoredClip &clip : edit.change.changed)
        change.changed.append(resolveClip(clip));
    for (const StoredClip &clip : edit.change.front)
        change.front.append(resolveClip(clip));
    return change;
}

namespace {

// The keys of the summary's counts, one seed per kind.
std::size_t fingerprintKey(const StoredFingerprint &fingerprint)
{
    return qHash(fingerprint, 1);
}

std::size_t pictureKey(const QString &samePicture)
{
    return qHash(samePicture, 2);
}

std::size_t idKey(const QUuid &id)
{
    return qHash(id, 3);
}

} // namespace

ClipboardHistoryStore::Summary
ClipboardHistoryStore::Summary::of(const QList<StoredClip> &clips,
                                   std::optional<std::int64_t> blockSize)
{
    Summary summary{.totals = HistoryTotals(blockSize), .keyCounts = {}};
    summary.keyCounts.reserve(clips.size() * 2);
    for (const StoredClip &clip : clips)
        summary.add(clip);
    return summary;
}

void ClipboardHistoryStore::Summary::add(const StoredClip &clip)
{
    totals.add(clip);
    ++keyCounts[fingerprintKey(clip.contentFingerprint)];
    ++keyCounts[idKey(clip.id)];
    if (const QString picture = samePictureKey(clip); !picture.isEmpty())
        ++keyCounts[pictureKey(picture)];
}

void ClipboardHistoryStore::Summary::remove(const StoredClip &clip)
{
    totals.remove(clip);
    const auto count = [this](std::size_t key) {
        const auto found = keyCounts.find(key);
        if (found != keyCounts.end() && --*found <= 0)
            keyCounts.erase(found);
    };
    count(fingerprintKey(clip.contentFingerprint));
    count(idKey(clip.id));
    if (const QString picture = samePictureKey(clip); !picture.isEmpty())
        count(pictureKey(picture));
}

bool ClipboardHistoryStore::Summary::mayHoldContent(const StoredFingerprint &fingerprint,
                                                    const QString &samePicture) const
{
    return keyCounts.contains(fingerprintKey(fingerprint)) ||
           (!samePicture.isEmpty() && keyCounts.contains(pictureKey(samePicture)));
}

bool ClipboardHistoryStore::Summary::mayHoldID(const QUuid &id) const
{
    return keyCounts.contains(idKey(id));
}

const ClipboardHistoryStore::Summary &ClipboardHistoryStore::historySummary()
{
    if (!m_summary)
        m_summary = Summary::of(m_manifest.clips, m_blockSize);
    return *m_summary;
}

void ClipboardHistoryStore::updateSummary(const QList<StoredClip> &takenOut,
                                          const QList<StoredClip> &putIn)
{
    if (!m_summary)
        return;
    for (const StoredClip &clip : takenOut)
        m_summary->remove(clip);
    for (const StoredClip &clip : putIn)
        m_summary->add(clip);
}

StoredManifest ClipboardHistoryStore::copyOfHistory() const
{
    StoredManifest copy;
    copy.version = m_manifest.version;
    copy.clips = QList<StoredClip>(m_manifest.clips.cbegin(), m_manifest.clips.cend());
    return copy;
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
    , m_searchIndexFile(std::move(other.m_searchIndexFile))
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
        m_searchIndexFile = std::move(other.m_searchIndexFile);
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
ClipListChange ClipboardHistoryStore::changeClip(const QUuid &id, Change change)
{
    const qsizetype index = m_manifest.indexOfClip(id);
    if (index < 0)
        return {};
    const StoredClip current = std::as_const(m_manifest.clips)[index];
    std::optional<StoredClip> replacement = change(current);
    Edit edit;
    if (replacement) {
        keepSearchTextInFile(*replacement);
        edit = Edit{.change = replacing(*replacement, index)};
        save(edit, Saving::change);
        retireSearchTextFile(current, *replacement);
        updateSummary({current}, {*replacement});
    } else {
        edit = Edit{.change = removing({id}, {index}), .foldersToRemove = {id}};
        save(edit, Saving::removal);
        updateSummary({current}, {});
    }
    return listChange(edit);
}

ClipListChange ClipboardHistoryStore::removeClip(const QUuid &id)
{
    return changeClip(id, [](const StoredClip &) { return std::optional<StoredClip>(); });
}

ClipListChange ClipboardHistoryStore::setPinned(const QUuid &id, bool pinned)
{
    return changeClip(id, [&](const StoredClip &clip) {
        return std::optional(clip.updatingPinAndUse(pinned, std::nullopt));
    });
}

ClipListChange ClipboardHistoryStore::markUsed(const QUuid &id, Date date)
{
    return changeClip(id, [&](const StoredClip &clip) {
        return std::optional(clip.updatingPinAndUse(std::nullopt, date));
    });
}

ClipListChange ClipboardHistoryStore::updateDetails(const QUuid &id, const QString &title,
                                                    const std::optional<QString> &note,
                                                    const std::optional<QString> &editedText)
{
    return changeClip(id, [&](const StoredClip &clip) {
        const ClipboardItem item = resolveClip(clip).updatingDetails(title, note, editedText);
        return std::optional(clip.updatingMetadata(item));
    });
}

ClipListChange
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

ClipListChange ClipboardHistoryStore::updateSnippet(const QUuid &id,
                                                    const std::optional<SnippetDefinition> &snippet)
{
    return changeClip(id, [&](const StoredClip &clip) {
        return std::optional(clip.updatingMetadata(resolveClip(clip).updatingSnippet(snippet)));
    });
}

ClipListChange
ClipboardHistoryStore::updateTitleAndSnippet(const QUuid &id, const QString &title,
                                             const std::optional<SnippetDefinition> &snippet)
{
    return changeClip(id, [&](const StoredClip &clip) {
        const ClipboardItem stored = resolveClip(clip);
        const ClipboardItem item = stored.updatingDetails(title, stored.note(), stored.editedText())
                                       .updatingSnippet(snippet);
        return std::optional(clip.updatingMetadata(item));
    });
}

std::int64_t ClipboardHistoryStore::sizeOnDisk(const ClipboardItem &item) const
{
    return SizeOnDisk(m_blockSize).contentOfItem(item);
}

std::int64_t ClipboardHistoryStore::storedSizeOnDisk() const
{
    const __int128 total = m_summary ? m_summary->totals.totalBytes()
                                     : HistoryTotals::of(m_manifest.clips, m_blockSize).totalBytes();
    return std::int64_t(std::min<__int128>(total, std::numeric_limits<std::int64_t>::max()));
}

HistoryLimits ClipboardHistoryStore::countedOnDisk(HistoryLimits limits) const
{
    limits.blockSize = m_blockSize;
    return limits;
}

ClipListChange ClipboardHistoryStore::applyStorageLimits(const HistoryLimits &givenLimits,
                                                         Date date)
{
    const HistoryLimits limits = countedOnDisk(givenLimits);
    StoredManifest working = m_manifest;
    // A summary is not worked out for this: at start it would only slow the opening.
    const QList<StoredClip> dropped = m_summary
                                          ? pruneClips(working, limits, date, m_summary->totals)
                                          : pruneClips(working, limits, date);
    if (dropped.isEmpty())
        return {};
    const Edit edit{.change = removing(idsOf(dropped)), .foldersToRemove = idsOf(dropped)};
    save(edit, Saving::removal);
    updateSummary(dropped, {});
    return listChange(edit);
}

ClipListChange ClipboardHistoryStore::clearClips(HistoryClearRange range, Date referenceDate)
{
    const std::optional<Date> cutoff = clearRangeCutoff(range, referenceDate);
    const auto selects = [&](const StoredClip &clip) {
        if (range == HistoryClearRange::everything)
            return true;
        if (clip.pinned())
            return false;
        return !cutoff || clip.copyDate() >= *cutoff;
    };
    QList<StoredClip> selected;
    QList<qsizetype> places;
    for (qsizetype index = 0; index < m_manifest.clips.size(); ++index) {
        if (const StoredClip &clip = m_manifest.clips.at(index); selects(clip)) {
            selected.append(clip);
            places.append(index);
        }
    }
    if (selected.isEmpty())
        return {};
    const Edit edit{.change = removing(idsOf(selected), places),
                    .foldersToRemove = idsOf(selected)};
    save(edit, Saving::removal);
    updateSummary(selected, {});
    return listChange(edit);
}

} // namespace pellora
