#pragma once

#include "storage/HistoryFileWriter.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora {

// Folds the journal into the manifest on a thread of its own, so that no change waits for a
// whole write of the history. Every change is durable before it is shown (the store appends it
// to the journal first); folding only keeps the journal short: the manifest is written whole
// once the journal has grown to half its size, and when the history has been left unchanged
// for a moment with a journal worth folding in, so that the manifest on disk soon holds
// everything again. Changes go on being appended while it writes.
//
// A fold that fails loses nothing (the journal still holds every change): it is reported, and
// tried again after a pause that grows while the disk keeps refusing.
class JournalFoldingThread {
public:
    // A problem met on the folding thread (the text the user is shown), or nullopt once a fold
    // succeeds after a failed one. Called on the folding thread.
    using ProblemReport = std::function<void(std::optional<QString> problem)>;

    // The writer must outlive the thread; snapshot is called on the folding thread.
    JournalFoldingThread(HistoryFileWriter &writer, HistoryFileWriter::Snapshot snapshot,
                         ProblemReport report);
    // stop().
    ~JournalFoldingThread();
    JournalFoldingThread(const JournalFoldingThread &) = delete;
    JournalFoldingThread &operator=(const JournalFoldingThread &) = delete;

    // Told after each append: folds at once when the journal has outgrown the manifest, else
    // once the history has stayed unchanged for a moment.
    void journalGrew();
    // Folds at once, with or without a journal: the manifest's files are all written whole
    // (the newest clips among them).
    void writeWholeOnce();
    // Blocks until no fold is under way, nor due at once for an append told of.
    void waitUntilIdle();
    // Ends the thread once a fold under way is done. Safe from any thread, any number of
    // times: every caller returns once the thread has ended (and a caller of waitUntilIdle
    // meanwhile returns too). True when a fold was under way when the first call came: the
    // history was then written whole as the thread ended.
    bool stop();

    // How long the history must stay unchanged before the journal is folded; after a failed
    // fold, the first pause before it is tried again, which doubles with each failure up to
    // the longest pause.
    static constexpr std::chrono::milliseconds quietBeforeRewrite{2000};
    static constexpr std::chrono::milliseconds longestPauseBeforeRetry{5 * 60 * 1000};

private:
    void run();
    // Under no lock.
    void fold();

    HistoryFileWriter &m_writer;
    const HistoryFileWriter::Snapshot m_snapshot;
    const ProblemReport m_report;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_grew = false;
    bool m_wholeWanted = false;
    bool m_folding = false;
    // A failed fold waits to be tried again.
    bool m_retrying = false;
    bool m_stopping = false;
    std::once_flag m_stopped;
    bool m_stoppedDuringFold = false;

    // The folding thread's own.
    bool m_failing = false;
    std::chrono::milliseconds m_pause = quietBeforeRewrite;

    std::thread m_thread;
};

} // namespace pellora
