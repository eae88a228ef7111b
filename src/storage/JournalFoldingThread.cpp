#include "storage/JournalFoldingThread.h"

#include "storage/HistoryStoreTexts.h"

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

// What the user reads when a fold fails: the changes are all saved (in the journal), so it
// never reads as a change that failed.
QString problemText(const std::exception &error)
{
    const auto *fileError = dynamic_cast<const FileSystemError *>(&error);
    if (fileError && isOutOfSpace(*fileError))
        return historyStoreTexts().tidyingFailedDiskFull;
    return historyStoreTexts().tidyingFailed + plainDescription(error);
}

} // namespace

JournalFoldingThread::JournalFoldingThread(HistoryFileWriter &writer,
                                           HistoryFileWriter::Snapshot snapshot,
                                           ProblemReport report)
    : m_writer(writer)
    , m_snapshot(std::move(snapshot))
    , m_report(std::move(report))
    , m_thread([this] { run(); })
{
}

JournalFoldingThread::~JournalFoldingThread()
{
    stop();
}

bool JournalFoldingThread::stop()
{
    std::call_once(m_stopped, [this] {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_stoppedDuringFold = m_folding;
        }
        m_wake.notify_all();
        m_idle.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    });
    return m_stoppedDuringFold;
}

void JournalFoldingThread::journalGrew()
{
    {
        const std::lock_guard lock(m_mutex);
        m_grew = true;
    }
    m_wake.notify_all();
}

void JournalFoldingThread::writeWholeOnce()
{
    {
        const std::lock_guard lock(m_mutex);
        m_wholeWanted = true;
    }
    m_wake.notify_all();
}

void JournalFoldingThread::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    // An append made while a failed fold waits to be tried again asks for no fold sooner.
    m_idle.wait(lock, [this] {
        return m_stopping || (!m_folding && ((!m_grew && !m_wholeWanted) || m_retrying));
    });
}

void JournalFoldingThread::run()
{
    std::unique_lock lock(m_mutex);
    const auto stoppingOrGrew = [this] { return m_stopping || m_grew || m_wholeWanted; };
    while (!m_stopping) {
        if (m_failing) {
            // Tried again after the pause, however much is appended meanwhile: the disk that
            // refused the last fold is given time.
            m_retrying = true;
            m_idle.notify_all();
            const bool stopping = m_wake.wait_for(lock, m_pause, [this] { return m_stopping; });
            m_retrying = false;
            m_grew = false;
            m_wholeWanted = false;
            if (stopping)
                break;
        } else if (std::exchange(m_wholeWanted, false)) {
            m_grew = false;
        } else if (std::exchange(m_grew, false)) {
            if (!m_writer.journalOutgrowsManifest()) {
                m_idle.notify_all();
                continue;
            }
        } else if (m_writer.journalWorthFoldingWhenQuiet()) {
            // Left unchanged for a moment: the manifest is brought up to date, so that it
            // alone holds the history again.
            if (m_wake.wait_for(lock, quietBeforeRewrite, stoppingOrGrew))
                continue;
        } else {
            m_wake.wait(lock, stoppingOrGrew);
            continue;
        }
        m_folding = true;
        lock.unlock();
        fold();
        lock.lock();
        m_folding = false;
        m_idle.notify_all();
    }
    m_idle.notify_all();
}

void JournalFoldingThread::fold()
{
    try {
        const std::optional<QString> notice = m_writer.writeWhole(m_snapshot);
        if (std::exchange(m_failing, false) && m_report)
            m_report(std::nullopt);
        m_pause = quietBeforeRewrite;
        if (notice && m_report)
            m_report(notice);
    } catch (const std::exception &error) {
        // Nothing is lost: the journal holds every change, and appends go on. The user hears
        // of it all the same: a disk that refuses this may soon refuse the changes too.
        m_failing = true;
        m_pause = std::min<std::chrono::milliseconds>(m_pause * 2, longestPauseBeforeRetry);
        if (m_report)
            m_report(problemText(error));
    }
}

} // namespace pellora
