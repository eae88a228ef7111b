#include "storage/BackgroundManifestSaver.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreError.h"
#include "storage/HistoryStoreTexts.h"

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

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

BackgroundManifestSaver::BackgroundManifestSaver(HistoryFileWriter writer, HistoryCopy copyHistory,
                                                 ProblemReport report)
    : m_copyHistory(std::move(copyHistory))
    , m_report(std::move(report))
    , m_writer(std::move(writer))
    , m_thread([this] { run(); })
{
}

BackgroundManifestSaver::~BackgroundManifestSaver()
{
    stop();
}

std::optional<QString> BackgroundManifestSaver::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return std::nullopt;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    return m_durable >= m_handedOver ? std::nullopt : m_lastProblem;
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
    m_written.wait(lock, [&] { return m_told >= target || m_stopped; });
}

void BackgroundManifestSaver::whenWritten(Written written)
{
    std::unique_lock lock(m_mutex);
    if (m_finished < m_handedOver && !m_stopped) {
        m_waiting.emplace_back(m_handedOver, std::move(written));
        return;
    }
    const std::optional<QString> problem = m_durable >= m_handedOver ? std::nullopt : m_lastProblem;
    lock.unlock();
    written(problem);
}

std::vector<std::pair<BackgroundManifestSaver::Written, std::optional<QString>>>
BackgroundManifestSaver::finished(std::uint64_t ticket, bool durable)
{
    m_finished = std::max(m_finished, ticket);
    if (durable)
        m_durable = std::max(m_durable, ticket);
    std::vector<std::pair<Written, std::optional<QString>>> told;
    std::erase_if(m_waiting, [&](std::pair<std::uint64_t, Written> &waiting) {
        if (waiting.first > m_finished && !m_stopping)
            return false;
        told.emplace_back(std::move(waiting.second),
                          m_durable >= waiting.first ? std::nullopt : m_lastProblem);
        return true;
    });
    return told;
}

void BackgroundManifestSaver::tell(std::unique_lock<std::mutex> &lock, std::uint64_t ticket,
                                   bool durable)
{
    auto told = finished(ticket, durable);
    lock.unlock();
    for (auto &[written, problem] : told)
        written(problem);
    lock.lock();
    // Those waiting for the write hear of it once the callers to tell have been told.
    m_told = std::max(m_told, ticket);
    m_written.notify_all();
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
            m_writer.journalSize() > 0 &&
            (m_writer.manifestSize() <= smallManifest ||
             m_writer.journalSize() * journalShareWorthFoldingWhenQuiet >= m_writer.manifestSize());
        const bool writesWhenQuiet = m_writesWhole || foldsWhenQuiet;
        if (!hasWork() && writesWhenQuiet && !m_wake.wait_for(lock, m_pause, hasWork)) {
            // Left unchanged for a moment (or the last save failed): the manifest is brought
            // up to date, so that it alone holds the history again.
            whole = true;
        } else {
            m_wake.wait(lock, hasWork);
            if (m_pending) {
                pending = std::move(*m_pending);
                m_pending.reset();
                ticket = m_handedOver;
                // The last save before the end goes straight into a manifest written whole,
                // which the journal would otherwise be folded into right after.
                whole = m_stopping;
            } else if (m_writer.hasJournal() || m_writesWhole) {
                // Stopping with nothing left to write: a history whose journal holds changes,
                // or whose newest save failed, is written whole once more, so that the
                // manifest alone holds it.
                whole = true;
            } else {
                tell(lock, m_handedOver, m_durable >= m_handedOver);
                return;
            }
        }
        const bool stopping = m_stopping;
        lock.unlock();
        bool durable = write(pending, ticket, whole);
        if (!durable && stopping && m_writesWhole) {
            // Tried once more before the end: the disk may have room again.
            Pending none;
            durable = write(none, ticket, true);
        }
        lock.lock();
        tell(lock, ticket, durable);
        if (stopping && !m_pending)
            return;
    }
}

bool BackgroundManifestSaver::write(Pending &pending, std::uint64_t &ticket, bool whole)
{
    // What an earlier failed save still owes is done with this one.
    m_foldersAwaitingSave.append(std::exchange(pending.foldersToRemove, {}));
    m_blobsAwaitSync = m_blobsAwaitSync || std::exchange(pending.syncsBlobs, false);
    // A journal needs a manifest of a known generation to follow; changes whose save failed
    // are in no line, and a journal grown to half the manifest's size is better folded in: the
    // history is written whole. The choice stands for the retry on a full disk below.
    whole = whole || pending.writesWhole || m_writesWhole || !m_writer.acceptsChanges();
    QByteArray lines;
    if (!whole) {
        for (const ManifestChange &change : std::as_const(pending.changes))
            lines += change.encodedLine();
        whole = m_writer.journalOutgrows(lines.size());
    }
    const std::uint64_t ticketBefore = ticket;
    try {
        writeFreeingSpace(
            [&] {
                if (whole) {
                    writeHistoryWhole(ticket);
                } else {
                    syncBlobsIfNeeded();
                    m_writer.appendToJournal(lines);
                }
            },
            m_foldersAwaitingSave, [this](const QList<QUuid> &ids) { removeFolders(ids); });
    } catch (const std::exception &error) {
        // A rewrite of a quiet history that took no save with it leaves the journal holding
        // everything: nothing is lost, but the user hears of it, and it is tried again after a
        // longer pause. Any other failure leaves changes off the disk: the next write is whole.
        const bool changesLost = ticket != ticketBefore || !pending.changes.isEmpty() ||
                                 pending.writesWhole || m_writesWhole;
        m_writesWhole = m_writesWhole || changesLost;
        m_failing = true;
        m_pause = std::min<std::chrono::milliseconds>(m_pause * 2, longestPauseBeforeRetry);
        const QString problem =
            HistoryStoreError::cannotWriteManifest(describeError(error)).errorDescription();
        {
            const std::lock_guard lock(m_mutex);
            m_lastProblem = problem;
        }
        reportProblem(problem);
        return !changesLost;
    }
    m_writesWhole = false;
    m_pause = quietBeforeRewrite;
    if (m_failing) {
        m_failing = false;
        if (m_report)
            m_report(std::nullopt);
    }
    removeFolders(std::exchange(m_foldersAwaitingSave, {}));
    return true;
}

void BackgroundManifestSaver::writeHistoryWhole(std::uint64_t &ticket)
{
    StoredManifest history;
    {
        const std::lock_guard held(m_historyMutex);
        history = m_copyHistory();
        const std::lock_guard lock(m_mutex);
        if (m_pending) {
            // In the copy: not lines of the journal any more.
            m_foldersAwaitingSave.append(std::move(m_pending->foldersToRemove));
            m_blobsAwaitSync = m_blobsAwaitSync || m_pending->syncsBlobs;
            m_pending.reset();
        }
        ticket = m_handedOver;
    }
    syncBlobsIfNeeded();
    if (const std::optional<QString> notice = m_writer.writeWhole(history))
        reportProblem(*notice);
}

void BackgroundManifestSaver::syncBlobsIfNeeded()
{
    if (!m_blobsAwaitSync)
        return;
    m_writer.fileSystem().syncFolder(m_writer.files().blobs);
    m_blobsAwaitSync = false;
}

void BackgroundManifestSaver::removeFolders(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        const QString path = m_writer.files().blobs + u'/' + json::uuidString(id);
        try {
            if (m_writer.fileSystem().exists(path))
                m_writer.fileSystem().removeItem(path);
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
