#pragma once

#include "storage/HistoryFileWriter.h"
#include "storage/ManifestJournal.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace pellora {

// Writes the history's manifest on a thread of its own, so that the thread that changes the
// history never waits for encoding, disk or fsync. A save is handed over as the change it makes
// (see ManifestChange) and costs what it changed: it is appended to the journal and made
// durable there. The manifest is written whole, and the journal deleted, once the journal has
// grown to half the manifest's size, and when the history has been left unchanged for a moment
// with a journal worth folding in (any, beside a small manifest), so that the manifest on disk
// soon holds everything again.
//
// The saver keeps no copy of the history: to write it whole it copies the history from its
// owner, on the saving thread, while holding the history (see holdHistory). Its owner changes
// the history and hands over the change under that same hold, so a copy holds exactly the
// changes handed over before it, and those are then written with the copy, not as lines.
//
// Saves handed over while one is being written are coalesced: they are appended together and
// made durable with one sync. Clip folders to delete are deleted only once a manifest (with
// its journal) that no longer lists them is on disk. A save that fails is reported, and the
// history is written whole by the next save, or on its own after a pause that grows while the
// disk keeps refusing; a save is only reported done (whenWritten) once it is durable.
//
// Stopped, the saver writes what is still waiting, and then the history whole if the journal
// holds anything or the newest save failed (once more if that fails), and deletes the journal:
// after a clean end "History.json" alone holds the history. Only a crash (or a disk that still
// refuses the write) leaves a journal for the next opening to apply.
class BackgroundManifestSaver {
public:
    // A problem met on the saving thread (the text the user is shown), or nullopt once a save
    // succeeds after a failed one. Called on the saving thread.
    using ProblemReport = std::function<void(std::optional<QString> problem)>;
    // A copy of the history as its owner holds it now, sharing nothing the owner changes in
    // place. Called on the saving thread while the history is held.
    using HistoryCopy = std::function<StoredManifest()>;
    // Whether the saves handed over so far are durable: nullopt when they are, else the text of
    // the failure that keeps them from the disk. Called on the saving thread, or at once.
    using Written = std::function<void(std::optional<QString> problem)>;

    // The writer holds the owner's files as they are; the file system must outlive the saver
    // and be safe to use from another thread; copyHistory must stay callable until the saver
    // is stopped.
    BackgroundManifestSaver(HistoryFileWriter writer, HistoryCopy copyHistory,
                            ProblemReport report);
    // stop().
    ~BackgroundManifestSaver();
    BackgroundManifestSaver(const BackgroundManifestSaver &) = delete;
    BackgroundManifestSaver &operator=(const BackgroundManifestSaver &) = delete;

    // Held by the owner while it changes its history and hands the change over.
    [[nodiscard]] std::unique_lock<std::mutex> holdHistory();

    // Hands over the change just made to the history and returns at once; called while the
    // history is held. syncsBlobs: a clip folder was moved into "Blobs" for it, and must be
    // durable before a manifest or journal line that lists it is.
    void save(ManifestChange change, QList<QUuid> foldersToRemove = {}, bool syncsBlobs = false);
    // The same for a change that reworked the history at large: the history is written whole.
    void saveWhole(QList<QUuid> foldersToRemove = {}, bool syncsBlobs = false);
    // Blocks until everything handed over so far has been written (or has failed).
    void waitUntilWritten();
    // Calls written once everything handed over so far has been written, or has failed.
    void whenWritten(Written written);
    // Writes what is still waiting and folds the journal into the manifest, then stops the
    // thread. Returns the problem that kept changes from the disk, if any (they are then lost
    // when the program ends; the files hold the history as last saved). Later calls return
    // nullopt.
    std::optional<QString> stop();
    // The writer, with the files as the saver left them; only once stopped.
    HistoryFileWriter writerAfterStop() &&
    {
        stop();
        return std::move(m_writer);
    }

    // How long the history must stay unchanged before the manifest is written whole; after a
    // failed write, the first pause before it is tried again on its own, which doubles with
    // each failure up to the longest pause.
    static constexpr std::chrono::milliseconds quietBeforeRewrite{2000};
    static constexpr std::chrono::milliseconds longestPauseBeforeRetry{5 * 60 * 1000};

private:
    // What was handed over and is not written yet.
    struct Pending {
        QList<ManifestChange> changes = {};
        bool writesWhole = false;
        QList<QUuid> foldersToRemove = {};
        bool syncsBlobs = false;

        // Takes on what a later hand-over asks for too.
        void add(Pending later);
    };

    void handOver(Pending pending);
    void run();
    // Writes the pending saves (or, with whole, the history whole); raises ticket to the last
    // hand-over the write covered. False when it failed (reported).
    bool write(Pending &pending, std::uint64_t &ticket, bool whole);
    // Copies the history and writes it whole. What was handed over and not yet taken is in the
    // copy: it is taken, and ticket raised to it.
    void writeHistoryWhole(std::uint64_t &ticket);
    void syncBlobsIfNeeded();
    void removeFolders(const QList<QUuid> &ids);
    void reportProblem(const QString &problem);
    // Under m_mutex: the write up to ticket is done; returns the callers to tell.
    std::vector<std::pair<Written, std::optional<QString>>> finished(std::uint64_t ticket,
                                                                     bool durable);
    // finished(), then tells those callers with the lock let go, then wakes waitUntilWritten.
    void tell(std::unique_lock<std::mutex> &lock, std::uint64_t ticket, bool durable);

    const HistoryCopy m_copyHistory;
    const ProblemReport m_report;

    // Held while the owner changes its history, and while the saver copies it.
    std::mutex m_historyMutex;

    // Shared with the callers, under the mutex (taken after m_historyMutex when both are).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::optional<Pending> m_pending;
    std::uint64_t m_handedOver = 0;
    std::uint64_t m_finished = 0;
    // Written, and those waiting for it told.
    std::uint64_t m_told = 0;
    // Every hand-over up to this one is durable.
    std::uint64_t m_durable = 0;
    std::optional<QString> m_lastProblem;
    std::vector<std::pair<std::uint64_t, Written>> m_waiting;
    bool m_stopping = false;
    bool m_stopped = false;

    // The saving thread's own.
    HistoryFileWriter m_writer;
    // A failure has been reported and no save has succeeded since.
    bool m_failing = false;
    // Changes handed over are not on disk (their save failed): the next write is whole.
    bool m_writesWhole = false;
    std::chrono::milliseconds m_pause = quietBeforeRewrite;
    // Left by a failed save for the next one: folders to delete once a manifest without them
    // is on disk, and a "Blobs" folder to sync first.
    QList<QUuid> m_foldersAwaitingSave;
    bool m_blobsAwaitSync = false;

    std::thread m_thread;
};

} // namespace pellora
