// The file operations of the history store: opening with recovery, saving, blob files.

#include "storage/ClipboardHistoryStore.h"

#include "model/ClipboardDataError.h"
#include "platform/clock/Clock.h"
#include "platform/crypto/Crypto.h"
#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestFileReader.h"
#include "storage/ManifestJournal.h"
#include "storage/NewestClipsFile.h"
#include "storage/SearchTextFile.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

namespace pellora {

namespace {

QString joinedPath(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}

QString lastPathComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The recovery folder's name: the UTC time to whole seconds with ":" written as "-", then a
// new UUID, e.g. 2026-03-01T09-15-00Z-1B4E28BA-2FA1-11D2-883F-0016D3CCA427.
QString recoveryFolderName(Date now)
{
    const auto milliseconds = static_cast<qint64>(std::floor(now.unixSeconds() * 1000.0));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'")) + u'-' +
           json::uuidString(QUuid::createUuid());
}

} // namespace

// Opening --------------------------------------------------------------------------------------

ClipboardHistoryStore::LoadedManifest
ClipboardHistoryStore::loadManifest(const QString &rootPath, const QString &manifestPath,
                                    const QString &backupManifestPath, FileSystem &fileSystem,
                                    const Clock &clock)
{
    const HistoryStoreTexts &texts = historyStoreTexts();
    using State = ManifestFileReader::State;
    const ManifestFileReader reader(fileSystem);
    const ManifestFileReader::Result primary = reader.read(manifestPath);
    if (primary.state == State::good)
        return {primary.manifest, std::nullopt, true};

    const ManifestFileReader::Result copy = reader.read(backupManifestPath);
    if (primary.state == State::bad) {
        if (copy.state == State::good) {
            const QString folder =
                preserveDamagedFiles({manifestPath}, rootPath, fileSystem, clock);
            fileSystem.writeFileAtomically(manifestPath, fileSystem.readFile(backupManifestPath));
            return {copy.manifest, texts.recoveredFromBackup.arg(folder), true};
        }
        QStringList damaged{manifestPath};
        if (copy.state == State::bad)
            damaged.append(backupManifestPath);
        const QString folder = preserveDamagedFiles(damaged, rootPath, fileSystem, clock);
        return {StoredManifest{}, texts.manifestUnreadable.arg(folder)};
    }

    if (copy.state == State::missing)
        return {StoredManifest{}, std::nullopt};
    if (copy.state == State::good) {
        try {
            fileSystem.writeFileAtomically(manifestPath, fileSystem.readFile(backupManifestPath));
            return {copy.manifest, texts.restoredFromRecoveryCopy, true};
        } catch (const std::exception &) {
            // The copy cannot be restored: it is moved aside like a damaged one.
        }
    }
    const QString folder = preserveDamagedFiles({backupManifestPath}, rootPath, fileSystem, clock);
    return {StoredManifest{}, texts.recoveryCopyUnreadable.arg(folder)};
}

QString ClipboardHistoryStore::preserveDamagedFiles(const QStringList &filePaths,
                                                    const QString &rootPath, FileSystem &fileSystem,
                                                    const Clock &clock)
{
    QString folder;
    try {
        folder = createRecoveryFolder(rootPath, fileSystem, clock);
        for (const QString &path : filePaths)
            fileSystem.moveItem(path, joinedPath(folder, lastPathComponent(path)));
        // The moved files must be durable in their new folder (and that folder in
        // "Recovery") before their old names can vanish for good and a restored manifest is
        // written in their place.
        fileSystem.syncFolder(folder);
        fileSystem.syncFolder(joinedPath(rootPath, QStringLiteral("Recovery")));
        fileSystem.syncFolder(rootPath);
    } catch (const std::exception &error) {
        throw StoreError::cannotReadManifest(historyStoreTexts().damagedHistoryNotPreserved +
                                             describeError(error));
    }
    return folder;
}

QString ClipboardHistoryStore::createRecoveryFolder(const QString &rootPath, FileSystem &fileSystem,
                                                    const Clock &clock)
{
    const QString folder = joinedPath(joinedPath(rootPath, QStringLiteral("Recovery")),
                                      recoveryFolderName(clock.now()));
    fileSystem.createFolder(folder, FolderCreation::withIntermediates,
                            FileSystem::privateFolderPermissions);
    return folder;
}

void ClipboardHistoryStore::appendIssue(const QString &notice)
{
    m_latestIssue = m_latestIssue ? *m_latestIssue + u' ' + notice : notice;
}

namespace {

// The clip a folder in "Blobs" belongs to, for a name the store gives a clip's blob folder:
// the upper-case UUID text. Parsed without building the text back, for every one of the
// history's folders is looked at when it opens.
std::optional<QUuid> clipOfFolderName(const QString &name)
{
    const std::optional<QUuid> id = json::parseUuidStrictly(QStringView(name));
    // The text parsed: hexadecimal digits and "-" only, so "a" to "f" are its lower case.
    if (!id || id->isNull() ||
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c >= u'a' && c <= u'f'; }))
        return std::nullopt;
    return id;
}

} // namespace

void ClipboardHistoryStore::keepFirstClipOfEachID()
{
    QSet<QUuid> seen;
    seen.reserve(m_manifest.clips.size());
    const qsizetype dropped = m_manifest.clips.removeIf([&](const StoredClip &clip) {
        if (seen.contains(clip.id))
            return true;
        seen.insert(clip.id);
        return false;
    });
    if (dropped == 0)
        return;
    // Two clips with one id share one folder: removing either would delete the other's files,
    // and pruning one would drop the other even when it is pinned.
    appendIssue(historyStoreTexts().duplicateClipsDropped.arg(dropped));
}

void ClipboardHistoryStore::removeInterruptedWriteLeftovers(bool manifestReadFromFile,
                                                            bool journalReadWhole)
{
    const auto removeLeftover = [&](const QString &path) {
        try {
            m_fileSystem.removeItem(path);
        } catch (const std::exception &error) {
            m_latestIssue = historyStoreTexts().stagingNotCleanedUp + describeError(error);
        }
    };

    // Clip folders that a crash left between writing them and saving the manifest. Only a
    // manifest read from a file tells which those are: a history that starts empty after
    // damage keeps every folder, for the preserved files still name them. So do the manifests
    // kept beside the active one (the recovery copy, and damaged or set-aside ones under
    // "Recovery"): a folder any of them may reference is kept, so recovery never points at
    // nothing. The active history's clips reference their own folders alone, for every path
    // that leads elsewhere has been set aside by now (setAsideClipsWithUnsafePaths).
    QSet<QUuid> referenced;
    referenced.reserve(m_manifest.clips.size());
    for (const StoredClip &clip : std::as_const(m_manifest.clips))
        referenced.insert(clip.id);
    QList<QUuid> unreferencedClipFolders;
    for (const QString &name : m_fileSystem.listFolder(m_blobsPath)) {
        if (name.startsWith(QStringLiteral(".staging-"))) {
            removeLeftover(joinedPath(m_blobsPath, name));
        } else if (manifestReadFromFile) {
            const std::optional<QUuid> clip = clipOfFolderName(name);
            if (clip && !referenced.contains(*clip))
                unreferencedClipFolders.append(*clip);
        }
    }
    if (!unreferencedClipFolders.isEmpty()) {
        if (const std::optional<QSet<QUuid>> kept = foldersReferencedByKeptManifests()) {
            // Off this thread, like the folders of a change: an end that came while many were
            // being deleted leaves them all here.
            unreferencedClipFolders.removeIf(
                [&](const QUuid &clip) { return kept->contains(clip); });
            m_folderRemover.remove(unreferencedClipFolders);
        }
    }

    // Inside the folders of the clips listed: the files of search texts their records no longer
    // name, left by a crash between writing a changed text's file and saving the record that
    // names it (or before the file it replaced was deleted), and the temporary files of writes
    // into those folders that never got renamed. Only records read whole tell which those are:
    // a journal line that could not be read may name a file, so then none is deleted. Files the
    // kept manifests alone name go: a search text's file only saves work, and a clip read
    // without it has its text computed again. Off this thread: finding them takes a listing of
    // every clip's folder.
    if (manifestReadFromFile && journalReadWhole) {
        m_folderTidier.start(m_manifest.clips, [this](const StoredClip &clip) {
            return leftoverFilesInFolderOf(clip);
        });
    }

    // Temporary copies of the files the root holds, left by writes that never got renamed.
    const QString writtenNames[] = {
        lastPathComponent(m_manifestPath), lastPathComponent(m_backupManifestPath),
        lastPathComponent(m_migrationMarkerPath), lastPathComponent(m_journalPath),
        lastPathComponent(m_newestClipsPath)};
    QStringList rootEntries;
    try {
        rootEntries = m_fileSystem.listFolder(m_rootPath);
    } catch (const std::exception &error) {
        m_latestIssue = historyStoreTexts().stagingNotCleanedUp + describeError(error);
    }
    for (const QString &name : std::as_const(rootEntries)) {
        if (std::any_of(std::begin(writtenNames), std::end(writtenNames),
                        [&](const QString &target) { return isAtomicWriteLeftover(name, target); }))
            removeLeftover(joinedPath(m_rootPath, name));
    }
}

QStringList ClipboardHistoryStore::leftoverFilesInFolderOf(const StoredClip &clip) const
{
    const QString folder = blobFolderPath(clip.id);
    // Every clip's folder is looked at after the history opens: one listing each, and no more
    // for the many that hold no file under such a name. The names compared are those on disk,
    // whole; only plain ASCII ones can match.
    QStringList candidates;
    try {
        candidates = m_fileSystem.listFolder(folder);
    } catch (const std::exception &) {
        // A folder that cannot be listed is left as it is; its clip's missing files are
        // counted apart.
        return {};
    }
    candidates.removeIf([](const QString &name) {
        return !SearchTextFile::isFileName(name) && !atomicWriteTargetOf(name);
    });
    if (candidates.isEmpty())
        return {};

    const QString folderPrefix = folder + u'/';
    // The names the clip's records give files of its folder, as the clip reads them.
    QSet<QString> named;
    const auto nameIfInFolder = [&](const QString &path) {
        if (path.startsWith(folderPrefix) && path.indexOf(u'/', folderPrefix.size()) < 0)
            named.insert(path.mid(folderPrefix.size()));
    };
    for (const StoredPayloadItem &item : clip.items) {
        for (const StoredRepresentation &representation : item.representations) {
            if (const std::optional<QString> path = resolvedBlobPath(clip, representation))
                nameIfInFolder(*path);
        }
    }
    if (clip.searchIndexFile) {
        if (const std::optional<QString> path = resolvedPathInsideFolder(
                m_rootPath, clip.searchIndexFile->relativePath.toString()))
            nameIfInFolder(*path);
    }
    // A search text's file, or a temporary file of a write to one or to a file the records
    // name.
    const auto isLeftover = [&](const QString &name) {
        if (named.contains(name))
            return false;
        if (SearchTextFile::isFileName(name))
            return true;
        const std::optional<QString> target = atomicWriteTargetOf(name);
        return target && (SearchTextFile::isFileName(*target) || named.contains(*target));
    };
    // Never through a link: what it leads to is no folder of this history's.
    if (m_fileSystem.isSymbolicLink(folder))
        return {};
    QStringList leftovers;
    for (const QString &name : std::as_const(candidates)) {
        const QString path = folderPrefix + name;
        // A link or a folder under such a name is none of the store's files.
        if (isLeftover(name) && !m_fileSystem.isSymbolicLink(path) && !m_fileSystem.isFolder(path))
            leftovers.append(name);
    }
    return leftovers;
}

void ClipboardHistoryStore::backfillStoredClips()
{
    const auto lacksField = [](const StoredClip &clip) {
        return !clip.searchIndex || !clip.lastCopiedAt;
    };
    if (std::none_of(m_manifest.clips.cbegin(), m_manifest.clips.cend(), lacksField))
        return;
    StoredManifest working = m_manifest;
    for (StoredClip &clip : working.clips) {
        if (!lacksField(clip))
            continue;
        const ClipboardItem item = resolveClip(clip);
        // A clip without a copy date has been aged and cleared by its creation date all along
        // (copyDate()); recording that date keeps its age instead of making it look new.
        clip = clip.backfilling(item.searchIndex(), clip.copyDate());
        keepSearchTextInFile(clip);
    }
    saveManifest(working);
    m_manifest = std::move(working);
}

void ClipboardHistoryStore::keepLongSearchTextsInFiles()
{
    qsizetype kept = 0;
    for (qsizetype index = 0; index < m_manifest.clips.size(); ++index) {
        if (SearchTextFile::isDueFor(std::as_const(m_manifest.clips)[index]) &&
            keepSearchTextInFile(m_manifest.clips[index]))
            ++kept;
    }
    // The records on disk still hold the texts, which every whole write would write again.
    if (kept > 0)
        m_newestClipsOutdated = true;
}

bool ClipboardHistoryStore::keepSearchTextInFile(StoredClip &clip) const
{
    if (!SearchTextFile::isDueFor(clip))
        return false;
    SearchTextFile::Contents contents = SearchTextFile::of(clip.id, *clip.searchIndex);
    const QString folder = blobFolderPath(clip.id);
    const QString path = joinedPath(folder, contents.file.name);
    // Before the file is looked at or written: a leftover of the same name that the tidy-up
    // after opening has not yet deleted is now the clip's file.
    m_folderTidier.keepFile(clip.id, contents.file.name);
    try {
        // The same text written before (a change undone, a history opened again before its
        // records were rewritten) is there whole under its name: made durable where it is.
        if (SearchTextFile::holds(m_fileSystem, path, contents.record))
            m_fileSystem.syncFolder(folder);
        else
            m_fileSystem.writeFileAtomically(path, contents.file.bytes);
    } catch (const std::exception &) {
        return false;
    }
    clip.searchIndexFile = std::move(contents.record);
    return true;
}

void ClipboardHistoryStore::retireSearchTextFile(const StoredClip &before, const StoredClip &after)
{
    if (!before.searchIndexFile ||
        (after.searchIndexFile &&
         after.searchIndexFile->relativePath == before.searchIndexFile->relativePath))
        return;
    m_retiredSearchTextFiles.append(
        {before.id, before.searchIndexFile->relativePath, m_writer->generation().value_or(0)});
}

void ClipboardHistoryStore::removeRetiredSearchTextFiles()
{
    if (m_retiredSearchTextFiles.isEmpty())
        return;
    const std::int64_t generation = m_writer->generation().value_or(0);
    m_retiredSearchTextFiles.removeIf([&](const RetiredSearchTextFile &retired) {
        if (generation < retired.generation + 2)
            return false;
        const qsizetype index = m_manifest.indexOfClip(retired.clipID);
        const std::optional<StoredSearchTextFile> &named =
            index >= 0 ? m_manifest.clips.at(index).searchIndexFile : std::nullopt;
        if (named && named->relativePath == retired.path)
            return true;
        try {
            m_fileSystem.removeItem(joinedPath(m_rootPath, retired.path.toString()));
        } catch (const std::exception &) {
            // Gone with its clip's folder, or left to go with it.
        }
        return true;
    });
}

void ClipboardHistoryStore::countMissingRepresentations()
{
    const auto count = [this, clips = m_manifest.clips] {
        MissingRepresentations missing;
        for (const StoredClip &clip : clips) {
            for (const StoredPayloadItem &item : clip.items) {
                for (const StoredRepresentation &representation : item.representations) {
                    const std::optional<QString> path = resolvedBlobPath(clip, representation);
                    if (!path || !m_fileSystem.exists(*path))
                        ++missing[clip.id];
                }
            }
        }
        return missing;
    };
    m_issueWhenOpened = m_latestIssue;
    try {
        m_missingRepresentations = std::async(std::launch::async, count);
    } catch (const std::system_error &) {
        // No thread to spare: counted here, as opening did all along.
        std::promise<MissingRepresentations> counted;
        counted.set_value(count());
        m_missingRepresentations = counted.get_future();
    }
}

void ClipboardHistoryStore::noteMissingRepresentations() const
{
    if (!m_missingRepresentations.valid())
        return;
    const MissingRepresentations missingByClip = m_missingRepresentations.get();
    if (missingByClip.isEmpty())
        return;
    // Only clips still listed: those a change dropped since the count began are being deleted.
    QSet<QUuid> listed;
    listed.reserve(m_manifest.clips.size());
    for (const StoredClip &clip : m_manifest.clips)
        listed.insert(clip.id);
    qsizetype missing = 0;
    for (auto clip = missingByClip.cbegin(); clip != missingByClip.cend(); ++clip)
        missing += listed.contains(clip.key()) ? clip.value() : 0;
    if (missing > 0 && m_latestIssue == m_issueWhenOpened)
        m_latestIssue = historyStoreTexts().representationsMissing.arg(missing);
}

// Resolving ------------------------------------------------------------------------------------

namespace {

// "Blobs/<ID>/": where every relative path of the clip must lead.
QString clipFolderPrefix(const QUuid &id)
{
    return QStringLiteral("Blobs/") + json::uuidString(id) + u'/';
}

} // namespace

std::optional<QString>
ClipboardHistoryStore::resolvedBlobPath(const StoredClip &clip,
                                        const StoredRepresentation &representation) const
{
    const std::optional<FileLocation> file = resolvedBlobFile(clip.id, representation);
    if (!file)
        return std::nullopt;
    return file->path();
}

std::optional<FileLocation>
ClipboardHistoryStore::resolvedBlobFile(const QUuid &clipID,
                                        const StoredRepresentation &representation) const
{
    return resolvedBlobFile(m_rootPath, clipID, representation);
}

std::optional<FileLocation>
ClipboardHistoryStore::resolvedBlobFile(const QString &rootPath, const QUuid &clipID,
                                        const StoredRepresentation &representation)
{
    // A clip's files lie in its own folder: a path into another clip's folder would make
    // removing one clip delete the other's content.
    if (const std::optional<QUuid> blobClipID = pellora::blobClipID(representation.relativePath)) {
        // The form the store writes needs no resolving: one plain file name in a clip's folder.
        if (*blobClipID != clipID)
            return std::nullopt;
        return FileLocation{rootPath, representation.relativePath};
    }
    const QString folder = clipFolderPrefix(clipID);
    const QString relative = representation.relativePath.toString();
    if (relative.startsWith(folder)) {
        // Nor does another plain file name in the folder.
        const QStringView name = QStringView(relative).mid(folder.size());
        if (!name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
            !name.contains(QChar::Null))
            return FileLocation{rootPath, relative};
    }
    std::optional<QString> path = resolvedPathInsideFolder(rootPath, relative);
    if (!path || !isPathInsideFolder(*path, joinedPath(rootPath, folder)))
        return std::nullopt;
    return FileLocation{std::move(*path), {}};
}

ClipboardItem ClipboardHistoryStore::resolveClip(const StoredClip &clip) const
{
    return resolveClip(clip, m_rootPath);
}

ClipboardItem ClipboardHistoryStore::resolveClip(const StoredClip &clip, const QString &rootPath)
{
    return ClipboardItem(resolvedFields(clip, rootPath));
}

ClipboardItem::Fields ClipboardHistoryStore::resolvedFields(const StoredClip &clip,
                                                            const QString &rootPath)
{
    QList<ClipboardPayloadItem> items;
    items.reserve(clip.items.size());
    for (const StoredPayloadItem &storedItem : clip.items) {
        QList<ClipboardRepresentation> representations;
        representations.reserve(storedItem.representations.size());
        for (const StoredRepresentation &stored : storedItem.representations) {
            std::optional<FileLocation> file = resolvedBlobFile(rootPath, clip.id, stored);
            if (!file)
                throw StoreError::invalidStoredPath(stored.relativePath.toString());
            file->offset = stored.offset;
            representations.append(ClipboardRepresentation::inFile(
                stored.type, stored.byteCount, stored.contentHash, std::move(*file)));
        }
        items.append(ClipboardPayloadItem(std::move(representations)));
    }
    return ClipboardItem::Fields{
        .id = clip.id,
        .createdAt = clip.createdAt,
        .lastCopiedAt = clip.lastCopiedAt,
        .lastUsedAt = clip.lastUsedAt,
        .kind = clip.kind,
        .title = clip.title,
        .subtitle = clip.subtitle(),
        .note = clip.note(),
        .editedText = clip.editedText(),
        .recognizedText = clip.recognizedText(),
        .recognizedQRPayloads = clip.rareFields().recognizedQRPayloads,
        .imageAnalysisCompleted = clip.imageAnalysisCompleted.value_or(false),
        .snippet = clip.snippet(),
        .sourceApplicationName = clip.sourceApplicationName(),
        .sourceApplicationBundleIdentifier = clip.sourceApplicationBundleIdentifier(),
        .sourceApplicationIconReference = clip.sourceApplicationIconReference(),
        .isPinned = clip.pinned(),
        .searchIndex = clip.searchIndex,
        .items = std::move(items),
    };
}

// Saving ---------------------------------------------------------------------------------------

void ClipboardHistoryStore::saveManifest(const StoredManifest &manifest)
{
    Q_ASSERT(m_saving.stage() == HistorySaving::Stage::wholeOnly);
    try {
        writeManifestFiles(manifest);
    } catch (const std::exception &error) {
        throw StoreError::cannotWriteManifest(plainDescription(error));
    }
}

void ClipboardHistoryStore::writeManifestFiles(const StoredManifest &manifest)
{
    const std::optional<QString> notice =
        m_writer->writeWhole([&] { return std::pair(manifest, m_writer->linesHeldNow()); });
    if (notice)
        m_latestIssue = notice;
}

std::pair<StoredManifest, HistoryFileWriter::FoldedLines> ClipboardHistoryStore::snapshotOfHistory()
{
    const std::lock_guard held(m_historyMutex);
    return {copyOfHistory(), m_writer->linesHeldNow()};
}

void ClipboardHistoryStore::saveInBackground(JournalFoldingThread::ProblemReport report)
{
    // The stage and the thread that folds are published together, under the lock the end
    // takes: an end on another thread finds neither or both.
    const std::lock_guard finishing(m_finishMutex);
    if (!m_saving.beginJournalling())
        return;
    m_writer->keepJournal();
    m_foldingThread = std::make_unique<JournalFoldingThread>(
        *m_writer, [this] { return snapshotOfHistory(); }, std::move(report));
    if (m_newestClipsOutdated)
        m_foldingThread->writeWholeOnce();
    // A journal left by the last run is folded in once the history is quiet.
    else if (m_writer->hasJournal())
        m_foldingThread->journalGrew();
}

void ClipboardHistoryStore::waitUntilSaved()
{
    if (m_foldingThread)
        m_foldingThread->waitUntilIdle();
    m_folderRemover.waitUntilDone();
    m_folderTidier.waitUntilDone();
}

void ClipboardHistoryStore::finishSaving()
{
    // What waits to be deleted is left for the next opening: the end is not held up by it.
    m_folderRemover.stop();
    m_folderTidier.stop();
    const std::lock_guard finishing(m_finishMutex);
    if (!m_saving.finish())
        return;
    // A fold under way when the end came is the end's one whole write.
    if (m_foldingThread->stop())
        return;
    if (m_writer->hasJournal() || (m_newestClipsOutdated && !m_writer->hasWrittenWhole())) {
        try {
            m_writer->writeWhole([this] { return snapshotOfHistory(); });
        } catch (const std::exception &) {
            // The journal holds every change: the next opening applies it.
        }
    }
}

ClipboardHistoryStore::~ClipboardHistoryStore()
{
    finishSaving();
}

bool ClipboardHistoryStore::applyJournal(bool manifestReadFromFile)
{
    const HistoryFileWriter::Files files{.root = m_rootPath,
                                         .blobs = m_blobsPath,
                                         .manifest = m_manifestPath,
                                         .backupManifest = m_backupManifestPath,
                                         .journal = m_journalPath,
                                         .newestClips = m_newestClipsPath};
    qsizetype manifestSize = 0;
    if (manifestReadFromFile) {
        try {
            manifestSize = m_fileSystem.fileSize(m_manifestPath);
        } catch (const std::exception &) {
            // Unknown: the first save writes the manifest whole.
        }
    }
    // Missing, damaged, of another manifest (lost in a crash), or never written (by an older
    // version, or beside a manifest without a generation to check it against): written with
    // the manifest once the history is saved in the background, changed or not, so that the
    // next start shows the newest clips at once.
    std::optional<NewestClipsFile::Contents> newestClips;
    if (manifestSize > 0 && m_manifest.generation)
        newestClips = NewestClipsFile::read(m_fileSystem, m_newestClipsPath, m_manifestPath);
    m_newestClipsOutdated = manifestSize > 0 && !newestClips;
    std::optional<ManifestJournal> journal;
    // The journal goes on with journalSize bytes, those of the journal read; returns
    // heldEveryChange.
    const auto writer = [&](qsizetype journalSize, bool heldEveryChange = true) {
        HistoryFileWriter::JournalPosition position;
        if (journalSize > 0 && journal) {
            position.generation =
                journal->header ? std::optional(journal->header->generation) : std::nullopt;
            position.lines = journal->lineCount();
            position.bytes = journalSize;
        }
        m_writer.emplace(m_fileSystem, files, m_manifest.generation, manifestSize, position);
        return heldEveryChange;
    };
    if (!m_fileSystem.exists(m_journalPath))
        return writer(0);

    const HistoryStoreTexts &texts = historyStoreTexts();
    const auto removeJournal = [&] {
        try {
            m_fileSystem.removeItem(m_journalPath);
            m_fileSystem.syncFolder(m_rootPath);
        } catch (const std::exception &) {
            // Never applied to this manifest, and replaced by the next journal.
        }
        return writer(0);
    };
    QByteArray bytes;
    try {
        bytes = m_fileSystem.readFile(m_journalPath, maximumManifestBytes);
        journal = ManifestJournal::read(bytes, m_manifest);
    } catch (const std::exception &) {
        // Unreadable: moved aside below.
    }
    // Empty, or cut short by a crash before its first line was whole: it never held a change,
    // whichever manifest it was begun for. Its header alone, naming this manifest, is what a
    // fold leaves: kept, with the space allocated past its end for the next change.
    if (journal && journal->lineCount() == 0 && journal->unreadLines == 0) {
        if (manifestReadFromFile && journal->header && journal->belongsTo(m_manifest) &&
            m_manifest.generation == journal->header->generation && !journal->endsCutShort)
            return writer(journal->intactBytes);
        return removeJournal();
    }
    if (!manifestReadFromFile || !journal ||
        (!journal->header && journal->changes.isEmpty() && journal->unreadLines > 0)) {
        // Its changes belong to no manifest the store can read, or it names none: kept, but
        // never applied to another manifest.
        const QString folder =
            preserveDamagedFiles({m_journalPath}, m_rootPath, m_fileSystem, m_clock);
        appendIssue(texts.journalUnreadable.arg(folder));
        return writer(0, false);
    }
    // The manifest was written whole after it and holds all it holds: a crash or a power cut
    // took its deletion.
    if (journal->isOlderThan(m_manifest))
        return removeJournal();
    if (!journal->belongsTo(m_manifest)) {
        const QString folder =
            preserveDamagedFiles({m_journalPath}, m_rootPath, m_fileSystem, m_clock);
        appendIssue(texts.journalOfAnotherManifest.arg(folder));
        return writer(0, false);
    }

    // A journal that pins a clip from further back than the newest clips keeps every start
    // reading the history whole until it is folded: written whole as for a missing file.
    if (newestClips && !NewestClipsFile::replayJournal(*newestClips, *journal))
        m_newestClipsOutdated = true;
    journal->replayOn(m_manifest);
    if (journal->unreadLines > 0) {
        const QString folder = preserveDamagedJournal(bytes);
        appendIssue(texts.journalPartlyUnreadable.arg(journal->changes.size())
                        .arg(journal->unreadLines)
                        .arg(folder));
    }
    const bool readWhole = journal->unreadLines == 0;
    if (readWhole && !journal->endsCutShort)
        return writer(journal->intactBytes);
    // The journal goes on with its intact lines alone: a line cut short by a crash, or a
    // damaged one, would otherwise join the next line appended.
    try {
        m_fileSystem.writeFileAtomically(m_journalPath, bytes.left(journal->intactBytes));
        return writer(journal->intactBytes, readWhole);
    } catch (const std::exception &) {
        // Nothing may follow those lines: the next change writes the history whole.
        manifestSize = 0;
        return writer(journal->intactBytes, readWhole);
    }
}

QString ClipboardHistoryStore::preserveDamagedJournal(const QByteArray &bytes)
{
    try {
        const QString folder = createRecoveryFolder(m_rootPath, m_fileSystem, m_clock);
        m_fileSystem.writeFileAtomically(joinedPath(folder, QStringLiteral("History.journal")),
                                         bytes);
        m_fileSystem.syncFolder(joinedPath(m_rootPath, QStringLiteral("Recovery")));
        m_fileSystem.syncFolder(m_rootPath);
        return folder;
    } catch (const std::exception &error) {
        throw StoreError::cannotReadManifest(historyStoreTexts().damagedHistoryNotPreserved +
                                             describeError(error));
    }
}

// Blob files -----------------------------------------------------------------------------------

QString ClipboardHistoryStore::blobFolderPath(const QUuid &id) const
{
    return ClipFolderRemover::folderPath(m_blobsPath, id);
}

StoredClip ClipboardHistoryStore::writeBlobs(const ClipboardItem &item)
{
    return writeBlobs(item, item.duplicateFingerprint(), DeclaredContent::trust);
}

StoredClip ClipboardHistoryStore::writeBlobs(const ClipboardItem &item, const QString &fingerprint,
                                             DeclaredContent declared) const
{
    StagedBlobs staged = stageBlobs(item, declared);
    try {
        placeStagedBlobs(staged.stagingPath, item.id());
    } catch (const std::exception &error) {
        discardStagingAfter(plainDescription(error), staged.stagingPath);
    }
    return StoredClip::storedForm(item, std::move(staged.items), fingerprint,
                                  std::move(staged.searchIndexFile));
}

namespace {

// The bytes must be what the representation says they are, or the clip could never be read
// back: loadData checks a file's bytes against the same two values.
void checkDeclaredContent(const ClipboardRepresentation &representation, const QByteArray &bytes)
{
    if (representation.byteCount != bytes.size())
        throw ClipboardDataError::sizeMismatch(representation.type, representation.byteCount,
                                               bytes.size());
    if (contentHashOf(bytes) != representation.contentHash)
        throw ClipboardDataError::hashMismatch(representation.type);
}

} // namespace

ClipboardHistoryStore::StagedBlobs ClipboardHistoryStore::stageBlobs(const ClipboardItem &item,
                                                                     DeclaredContent declared) const
{
    const QString idText = json::uuidString(item.id());
    const QString stagingPath =
        joinedPath(m_blobsPath, QStringLiteral(".staging-") + idText + u'-' +
                                    json::uuidString(QUuid::createUuid()));
    try {
        m_fileSystem.createFolder(stagingPath, FolderCreation::withoutIntermediates,
                                  FileSystem::privateFolderPermissions);
        // Every representation goes into one file, the clip's first blob, one after another:
        // a clip takes the blocks its bytes fill, not a file (a block, an inode) for each of
        // the thousands of names a file list may hold. A clip of one representation is stored
        // as every version stored it, the file holding its bytes alone.
        const qsizetype representationCount = item.allRepresentations().size();
        const bool shared = representationCount > 1;
        const RelativePath sharedPath = blobRelativePath(item.id(), 0, 0);
        QList<StoredPayloadItem> storedItems;
        storedItems.reserve(item.items().size());
        QByteArray content;
        for (qsizetype i = 0; i < item.items().size(); ++i) {
            const QList<ClipboardRepresentation> &representations = item.items()[i].representations;
            StoredPayloadItem storedItem;
            storedItem.representations.reserve(representations.size());
            for (const ClipboardRepresentation &representation : representations) {
                const QByteArray bytes = representation.loadData(m_fileSystem);
                if (declared == DeclaredContent::verify)
                    checkDeclaredContent(representation, bytes);
                StoredRepresentation stored{representation.type, representation.byteCount,
                                            representation.contentHash, sharedPath, std::nullopt};
                if (shared)
                    stored.offset = content.size();
                storedItem.representations.append(std::move(stored));
                content.append(bytes);
            }
            storedItems.append(std::move(storedItem));
        }
        // The staging folder is the clip's one atomic step: nothing names it until it is moved
        // into place, so its file needs no rename of its own. It is written and made durable,
        // and its name with the folder, before that move.
        QList<NewFile> files;
        if (representationCount > 0)
            files.append({blobFileName(0, 0), std::move(content)});
        // A long search text goes with them, so that the records never hold it.
        std::optional<StoredSearchTextFile> searchIndexFile;
        if (SearchTextFile::keepsApart(item.searchIndex())) {
            SearchTextFile::Contents searchText = SearchTextFile::of(item.id(), item.searchIndex());
            files.append(std::move(searchText.file));
            searchIndexFile = std::move(searchText.record);
        }
        m_fileSystem.writeNewFiles(stagingPath, files);
        m_fileSystem.syncFolder(stagingPath);
        return {stagingPath, std::move(storedItems), std::move(searchIndexFile)};
    } catch (const std::exception &error) {
        discardStagingAfter(plainDescription(error), stagingPath);
    }
}

void ClipboardHistoryStore::placeStagedBlobs(const QString &stagingPath, const QUuid &id) const
{
    const QString finalPath = blobFolderPath(id);
    // Its files are the new clip's: none is a leftover of the folder it replaces.
    m_folderTidier.keepFolder(id);
    // A folder of the same name that waits to be deleted goes now, not after this one is in
    // its place.
    m_folderRemover.forget(id);
    if (m_fileSystem.exists(finalPath))
        m_fileSystem.removeItem(finalPath);
    m_fileSystem.moveItem(stagingPath, finalPath);
    // Journalled changes sync it once, right before the line that lists the folder is written.
    if (m_saving.deferBlobsSync())
        return;
    try {
        m_fileSystem.syncFolder(m_blobsPath);
    } catch (const std::exception &) {
        // Back under its staging name, so that the caller deletes it (or the next opening
        // does) like any other unfinished write.
        try {
            m_fileSystem.moveItem(finalPath, stagingPath);
        } catch (const std::exception &) {
        }
        throw;
    }
}

void ClipboardHistoryStore::discardStagingAfter(const QString &description,
                                                const QString &stagingPath) const
{
    if (m_fileSystem.exists(stagingPath)) {
        try {
            m_fileSystem.removeItem(stagingPath);
        } catch (const std::exception &removalError) {
            throw StoreError::cannotWriteRepresentation(
                description + historyStoreTexts().incompletePayloadNotRemoved +
                plainDescription(removalError));
        }
    }
    throw StoreError::cannotWriteRepresentation(description);
}

void ClipboardHistoryStore::removeBlobFolders(const QList<QUuid> &ids)
{
    m_folderRemover.remove(ids);
}

void ClipboardHistoryStore::removeBlobFolder(const QUuid &id) const
{
    m_folderRemover.removeNow(id);
}

} // namespace pellora
