#pragma once

#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <exception>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora {

class FileSystem;

// Writes the history's manifest on a thread of its own, so that the thread that changes the
// history never waits for encoding, disk or fsync. A save costs what it changed: it is
// appended to the journal (see ManifestChange) and made durable there; the manifest is
// written whole, and the journal deleted, once the journal has grown to half the manifest's
// size, and whenever the history has been left unchanged for a moment, so that the manifest
// on disk soon holds everything again.
//
// Saves handed over while one is being written are coalesced: only the newest is written.
// Clip folders to delete are deleted only once a manifest that no longer lists them is on disk.
//
// Stopped (destroyed), the saver writes what is still waiting (or tries once more the newest
// save, if it failed) and then the manifest whole, if the journal holds anything, and deletes
// the journal: after a clean end "History.json" alone holds the history. Only a crash (or a
// disk that still refuses the write) leaves a journal for the next opening to apply.
class BackgroundManifestSaver {
public:
    struct Files {
        QString root;
        QString blobs;
        QString manifest;
        QString backupManifest;
        QString journal;
    };
    // A problem met on the saving thread (the text the user is shown), or nullopt once a save
    // succeeds after a failed one. Called on the saving thread.
    using ProblemReport = std::function<void(std::optional<QString> problem)>;

    // The files hold onDisk: a manifest written whole of manifestSize bytes and journalSize
    // bytes of journal. The file system must outlive the saver and be safe to use from
    // another thread.
    BackgroundManifestSaver(FileSystem &fileSystem, Files files, StoredManifest onDisk,
                            qsizetype manifestSize, qsizetype journalSize, ProblemReport report);
    // Writes what is still waiting and folds the journal into the manifest, then stops the
    // thread.
    ~BackgroundManifestSaver();
    BackgroundManifestSaver(const BackgroundManifestSaver &) = delete;
    BackgroundManifestSaver &operator=(const BackgroundManifestSaver &) = delete;

    // Hands the manifest over and returns at once. syncsBlobs: a clip folder was moved into
    // "Blobs" for it, and must be durable before a manifest that lists it is.
    void save(StoredManifest manifest, QList<QUuid> foldersToRemove = {}, bool syncsBlobs = false);
    // Blocks until everything handed over so far has been written (or has failed).
    void waitUntilWritten();

    // How long the history must stay unchanged before the manifest is written whole.
    static constexpr std::chrono::milliseconds quietBeforeRewrite{2000};

private:
    struct Pending {
        StoredManifest manifest;
        QList<QUuid> foldersToRemove;
        bool syncsBlobs = false;
    };

    void run();
    void write(Pending &pending);
    // Writes the manifest's changes (or the manifest whole); throws what writing throws.
    void writeChanges(const StoredManifest &manifest);
    void failed(const std::exception &error);
    // At the end: the newest save, which failed, tried once more.
    void writeLast(StoredManifest manifest);
    // Writes the manifest whole if the journal holds changes; should that fail, the journal
    // still holds them.
    void foldJournal();
    void writeWhole(const StoredManifest &manifest);
    void removeFolders(const QList<QUuid> &ids);
    void reportProblem(const QString &problem);

    FileSystem &m_fileSystem;
    const Files m_files;
    const ProblemReport m_report;

    // Shared with the callers, under the mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::optional<Pending> m_pending;
    std::uint64_t m_handedOver = 0;
    std::uint64_t m_finished = 0;
    bool m_stopping = false;

    // The saving thread's own.
    StoredManifest m_onDisk;
    qsizetype m_manifestSize = 0;
    qsizetype m_journalSize = 0;
    bool m_failing = false;
    // After a failed write the journal may end in a partial line, and a save made while
    // stopping is the last: the next save is written whole.
    bool m_writesWhole = false;
    // Left by a failed save for the next one: folders to delete once a manifest without them
    // is on disk, and a "Blobs" folder to sync first.
    QList<QUuid> m_foldersAwaitingSave;
    bool m_blobsAwaitSync = false;
    // The newest save, while it failed and no later one has been written.
    std::optional<StoredManifest> m_unwritten;

    std::thread m_thread;
};

} // namespace pellora
