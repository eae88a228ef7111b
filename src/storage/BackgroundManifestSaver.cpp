#include "storage/BackgroundManifestSaver.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/HistoryStoreError.h"
#include "storage/HistoryStoreTexts.h"

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

// A journal shorter than this is never worth a rewrite of the manifest.
constexpr qsizetype smallestJournalWorthRewriting = 64 * 1024;
// A quiet history folds its journal into the manifest when the manifest is small, or once the
// journal is this share of it: rewriting a large history whole for a line or two of journal
// would write megabytes per copy, and a copy made meanwhile would wait for it.
constexpr qsizetype smallManifest = 1024 * 1024;
constexpr qsizetype journalShareWorthFoldingWhenQuiet = 64;

} // namespace

void BackgroundManifestSaver::Pending::add(Pending later)
{
    changes.append(std::move(later.changes));
    writesWhole = writesWhole || later.writesWhole;
    foldersToRemove.append(std::move(later.foldersToRemove));
    syncsBlobs = syncsBlobs || later.syncsBlobs;
}

BackgroundManifestSaver::BackgroundManifestSaver(FileSystem &fileSystem, Files files,
                                                 HistoryCopy copyHistory, qsizetype manifestSize,
                                                 qsizetype journalSize, ProblemReport report)
    : m_fileSystem(fileSystem)
    , m_files(std::move(files))
    , m_copyHistory(std::move(copyHistory))
    , m_report(std::move(report))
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

std::unique_lock<std::mutex> BackgroundManifestSaver::holdHistory()
{
    return std::unique_lock(m_historyMutex);
}

void BackgroundManifestSaver::save(ManifestChange change, QList<QUuid> foldersToRemove,
                                   bool syncsBlobs)
{
    Pending pending{.foldersToRemove = std::move(foldersToRemove), .syncsBlobs = syncsBlobs};
    if (!change.isEmpty())
        pending.changes.append(std::move(change));
    handOver(std::move(pending));
}

void BackgroundManifestSaver::saveWhole(QList<QUuid> foldersToRemove, bool syncsBlobs)
{
    handOver({.writesWhole = true,
              .foldersToRemove = std::move(foldersToRemove),
              .syncsBlobs = syncsBlobs});
}

void BackgroundManifestSaver::handOver(Pending pending)
{
    {
        const std::lock_guard lock(m_mutex);
        // Coalesced: written together with what is waiting, and whatever either asked for
        // still happens.
        if (m_pending)
            m_pending->add(std::move(pending));
        else
            m_pending = std::move(pending);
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
        Pending pending;
        std::uint64_t ticket = m_finished;
        bool whole = false;
        const bool foldsWhenQuiet =
            m_journalSize > 0 && (m_manifestSize <= smallManifest ||
                                  m_journalSize * journalShareWorthFoldingWhenQuiet >= m_manifestSize);
        if (!hasWork() && foldsWhenQuiet && !m_wake.wait_for(lock, quietBeforeRewrite, hasWork)) {
            // Left unchanged for a moment: the manifest is brought up to date, so that it alone
            // holds the history again.
            whole = true;
        } else {
            m_wake.wait(lock, hasWork);
            if (!m_pending) {
                // Stopping with nothing left to write: a history whose journal holds changes,
                // or whose newest save failed, is written whole once more, so that the manifest
                // alone holds it.
                if (m_journalSize == 0 && !m_writesWhole)
                    return;
                lock.unlock();
                write(pending, ticket, true);
                return;
            }
            pending = std::move(*m_pending);
            m_pending.reset();
            ticket = m_handedOver;
            // The last save before the end goes straight into a manifest written whole, which
            // the journal would otherwise be folded into right after.
            whole = m_stopping;
        }
        lock.unlock();
        write(pending, ticket, whole);
        lock.lock();
        m_finished = std::max(m_finished, ticket);
        m_written.notify_all();
    }
}

void BackgroundManifestSaver::write(Pending &pending, std::uint64_t &ticket, bool whole)
{
    // A rewrite of a quiet history that took no save with it leaves the journal holding
    // everything when it fails: nothing is lost, and it is tried again later.
    const std::uint64_t ticketBefore = ticket;
    const bool rewritesOnly = whole && pending.changes.isEmpty() && !pending.writesWhole;
    const auto fail = [&](const std::exception &error) {
        if (!(rewritesOnly && ticket == ticketBefore))
            failed(error);
    };
    try {
        writeChanges(pending, ticket, whole);
    } catch (const FileSystemError &error) {
        if (!isOutOfSpace(error) || m_foldersAwaitingSave.isEmpty())
            return fail(error);
        // The user is freeing space: the removed clips' files go first, then the save is
        // tried again. Should it still fail, those clips stay listed without their files, as
        // clips whose files went missing, until a save succeeds.
        removeFolders(std::exchange(m_foldersAwaitingSave, {}));
        try {
            writeChanges(pending, ticket, whole);
        } catch (const std::exception &retryError) {
            return fail(retryError);
        }
    } catch (const std::exception &error) {
        return fail(error);
    }
    m_blobsAwaitSync = false;
    if (m_failing) {
        m_failing = false;
        if (m_report)
            m_report(std::nullopt);
    }
    removeFolders(std::exchange(m_foldersAwaitingSave, {}));
}

void BackgroundManifestSaver::writeChanges(Pending &pending, std::uint64_t &ticket, bool whole)
{
    // What an earlier failed save still owes is done with this one.
    m_foldersAwaitingSave.append(std::exchange(pending.foldersToRemove, {}));
    m_blobsAwaitSync = m_blobsAwaitSync || std::exchange(pending.syncsBlobs, false);
    if (m_blobsAwaitSync)
        m_fileSystem.syncFolder(m_files.blobs);
    // A journal needs a manifest to apply to; one that may end in a partial line, or that
    // has grown to half the manifest's size, is folded into a manifest written whole.
    whole = whole || pending.writesWhole || m_writesWhole || m_manifestSize == 0;
    QByteArray lines;
    if (!whole) {
        for (const ManifestChange &change : std::as_const(pending.changes))
            lines += change.encodedLine();
        whole = m_journalSize + lines.size() >
                std::max(smallestJournalWorthRewriting, m_manifestSize / 2);
    }
    if (whole) {
        writeHistoryWhole(pending, ticket);
    } else if (!lines.isEmpty()) {
        m_fileSystem.appendToFile(m_files.journal, lines);
        m_journalSize += lines.size();
    }
}

void BackgroundManifestSaver::writeHistoryWhole(Pending &pending, std::uint64_t &ticket)
{
    StoredManifest history;
    {
        const std::lock_guard held(m_historyMutex);
        history = m_copyHistory();
        const std::lock_guard lock(m_mutex);
        if (m_pending) {
            pending.add(std::move(*m_pending));
            m_pending.reset();
        }
        ticket = m_handedOver;
    }
    // The copy holds every change taken: none of them is a line of the journal any more.
    pending.changes.clear();
    m_foldersAwaitingSave.append(std::exchange(pending.foldersToRemove, {}));
    if (std::exchange(pending.syncsBlobs, false))
        m_fileSystem.syncFolder(m_files.blobs);
    writeWhole(history);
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

void BackgroundManifestSaver::failed(const std::exception &error)
{
    // Written again with the next save, whole; until then the files hold what they held.
    m_writesWhole = true;
    m_failing = true;
    reportProblem(
        HistoryStoreError::cannotWriteManifest(describeError(error)).errorDescription());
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
