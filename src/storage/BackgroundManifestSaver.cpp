#include "storage/BackgroundManifestSaver.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/HistoryStoreError.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestJournal.h"

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

// A journal shorter than this is never worth a rewrite of the manifest.
constexpr qsizetype smallestJournalWorthRewriting = 64 * 1024;

} // namespace

BackgroundManifestSaver::BackgroundManifestSaver(FileSystem &fileSystem, Files files,
                                                 StoredManifest onDisk, qsizetype manifestSize,
                                                 qsizetype journalSize, ProblemReport report)
    : m_fileSystem(fileSystem)
    , m_files(std::move(files))
    , m_report(std::move(report))
    , m_onDisk(std::move(onDisk))
    , m_manifestSize(manifestSize)
    , m_journalSize(journalSize)
    , m_thread([this] { run(); })
{
}

BackgroundManifestSaver::~BackgroundManifestSaver()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void BackgroundManifestSaver::save(StoredManifest manifest, QList<QUuid> foldersToRemove,
                                   bool syncsBlobs)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending) {
            // Coalesced: the newer manifest replaces the waiting one, and whatever either
            // asked for still happens.
            m_pending->manifest = std::move(manifest);
            m_pending->foldersToRemove.append(foldersToRemove);
            m_pending->syncsBlobs = m_pending->syncsBlobs || syncsBlobs;
        } else {
            m_pending = Pending{std::move(manifest), std::move(foldersToRemove), syncsBlobs};
        }
        ++m_handedOver;
    }
    m_wake.notify_all();
}

void BackgroundManifestSaver::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_handedOver;
    m_written.wait(lock, [&] { return m_finished >= target; });
}

void BackgroundManifestSaver::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto hasWork = [this] { return m_pending.has_value() || m_stopping; };
        if (!hasWork()) {
            if (m_journalSize > 0) {
                // Left unchanged for a moment: the manifest is brought up to date, so that it
                // alone holds the history again.
                if (!m_wake.wait_for(lock, quietBeforeRewrite, hasWork)) {
                    lock.unlock();
                    foldJournal();
                    lock.lock();
                    continue;
                }
            } else {
                m_wake.wait(lock, hasWork);
            }
        }
        if (!m_pending) {
            // Stopping, nothing left to write: a save that failed is tried once more, and the
            // manifest alone is left holding the history.
            lock.unlock();
            if (std::optional<StoredManifest> unwritten = std::exchange(m_unwritten, std::nullopt))
                writeLast(std::move(*unwritten));
            foldJournal();
            return;
        }
        Pending pending = std::move(*m_pending);
        m_pending.reset();
        const std::uint64_t ticket = m_handedOver;
        // The last save before the end goes straight into a manifest written whole, which
        // the journal would otherwise be folded into right after.
        if (m_stopping)
            m_writesWhole = true;
        lock.unlock();
        write(pending);
        // Kept for the end, should no later save succeed before it.
        m_unwritten = m_failing ? std::optional(std::move(pending.manifest)) : std::nullopt;
        lock.lock();
        m_finished = ticket;
        m_written.notify_all();
    }
}

void BackgroundManifestSaver::write(Pending &pending)
{
    // What an earlier failed save still owes is done with this one.
    m_foldersAwaitingSave.append(pending.foldersToRemove);
    m_blobsAwaitSync = m_blobsAwaitSync || pending.syncsBlobs;
    try {
        writeChanges(pending.manifest);
    } catch (const FileSystemError &error) {
        if (!isOutOfSpace(error) || m_foldersAwaitingSave.isEmpty())
            return failed(error);
        // The user is freeing space: the removed clips' files go first, then the save is
        // tried again. Should it still fail, those clips stay listed without their files, as
        // clips whose files went missing, until a save succeeds.
        removeFolders(std::exchange(m_foldersAwaitingSave, {}));
        try {
            writeChanges(pending.manifest);
        } catch (const std::exception &retryError) {
            return failed(retryError);
        }
    } catch (const std::exception &error) {
        return failed(error);
    }
    m_blobsAwaitSync = false;
    if (m_failing) {
        m_failing = false;
        if (m_report)
            m_report(std::nullopt);
    }
    removeFolders(std::exchange(m_foldersAwaitingSave, {}));
}

void BackgroundManifestSaver::writeChanges(const StoredManifest &manifest)
{
    if (m_blobsAwaitSync)
        m_fileSystem.syncFolder(m_files.blobs);
    // A journal needs a manifest to apply to; one that may end in a partial line, or that
    // has grown to half the manifest's size, is folded into a manifest written whole.
    bool whole = m_writesWhole || m_manifestSize == 0 || manifest.version != m_onDisk.version;
    QByteArray line;
    if (!whole) {
        const ManifestChange change = ManifestChange::between(m_onDisk, manifest);
        if (!change.isEmpty()) {
            line = change.encodedLine();
            whole = m_journalSize + line.size() >
                    std::max(smallestJournalWorthRewriting, m_manifestSize / 2);
        }
    }
    if (whole) {
        writeWhole(manifest);
    } else if (!line.isEmpty()) {
        m_fileSystem.appendToFile(m_files.journal, line);
        m_journalSize += line.size();
    }
    m_onDisk = manifest;
}

void BackgroundManifestSaver::failed(const std::exception &error)
{
    // Written again with the next save; until then the files hold what they held.
    m_writesWhole = true;
    m_failing = true;
    reportProblem(
        HistoryStoreError::cannotWriteManifest(describeError(error)).errorDescription());
}

void BackgroundManifestSaver::writeLast(StoredManifest manifest)
{
    Pending last{std::move(manifest)};
    write(last);
}

void BackgroundManifestSaver::foldJournal()
{
    if (m_journalSize == 0)
        return;
    try {
        writeWhole(m_onDisk);
    } catch (const std::exception &) {
        // The journal still holds everything: the next save, or the next opening, applies it.
    }
}

void BackgroundManifestSaver::writeWhole(const StoredManifest &manifest)
{
    const QByteArray bytes =
        manifest.encoded(std::max<qsizetype>(m_manifestSize + m_manifestSize / 16 + 4096,
                                             64 + manifest.clips.size() * 768));
    m_fileSystem.writeFileAtomically(m_files.manifest, bytes);
    m_manifestSize = bytes.size();
    try {
        m_fileSystem.writeFileAtomically(m_files.backupManifest, bytes);
    } catch (const std::exception &error) {
        reportProblem(historyStoreTexts().recoveryCopyNotUpdated + describeError(error));
    }
    // The manifest holds every change the journal held. Should the removal be lost in a
    // crash, the journal is applied once more to a manifest that holds it already, which
    // changes nothing.
    if (m_fileSystem.exists(m_files.journal))
        m_fileSystem.removeItem(m_files.journal);
    m_journalSize = 0;
    m_writesWhole = false;
}

void BackgroundManifestSaver::removeFolders(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        const QString path = m_files.blobs + u'/' + json::uuidString(id);
        try {
            if (m_fileSystem.exists(path))
                m_fileSystem.removeItem(path);
        } catch (const std::exception &error) {
            reportProblem(
                HistoryStoreError::cannotRemoveStoredData(describeError(error)).errorDescription());
        }
    }
}

void BackgroundManifestSaver::reportProblem(const QString &problem)
{
    if (m_report)
        m_report(problem);
}

} // namespace pellora
