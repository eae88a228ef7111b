#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora {

class FileSystem;

// Deletes the folders of clips the history no longer lists, on a thread of its own, so that a
// change that drops many clips (a lowered limit, a large clear) is answered as soon as it is on
// disk, and the picker and the program's calls go on meanwhile. Only folders of a change that
// is on disk are handed over: whatever is left when the program ends is unreferenced, and the
// next opening of the history deletes it.
//
// A folder waiting here is never taken for a live one: before a clip's folder is put in place
// under an identifier, forget() takes that identifier out of the queue (deleting the old folder
// there and then), or waits until the thread is done with it.
class ClipFolderRemover {
public:
    // The file system must outlive the remover.
    ClipFolderRemover(FileSystem &fileSystem, QString blobsPath);
    // stop().
    ~ClipFolderRemover();
    ClipFolderRemover(const ClipFolderRemover &) = delete;
    ClipFolderRemover &operator=(const ClipFolderRemover &) = delete;

    // Where the clip's folder lies in the "Blobs" folder at blobsPath.
    static QString folderPath(const QString &blobsPath, const QUuid &id);
    // Deletes the clip's folder, when it exists, here and now; throws what the file system
    // throws.
    void removeNow(const QUuid &id) const;
    // Queues the clips' folders for deletion, in order. After stop(), nothing is deleted.
    void remove(const QList<QUuid> &ids);
    // Makes sure no deletion of the clip's folder is queued or under way: one queued is done
    // here (without the remover's lock, so that other callers go on meanwhile), one under way
    // is waited for. Safe on any thread.
    void forget(const QUuid &id);
    // Blocks until the queue is empty and no deletion is under way.
    void waitUntilDone();
    // Ends the thread once the folder under way is deleted; the rest stays for the next
    // opening. Safe from any thread, any number of times.
    void stop();
    // The text of the latest deletion that failed since the last call, then none.
    std::optional<QString> takeFailure();

private:
    void run();
    // removeNow(), returning the failure's text.
    std::optional<QString> removeFolder(const QUuid &id) const;
    // Deletes the folder, taken out of the queue, as under way: with the lock released
    // meanwhile, and taken again.
    void deleteUnderWay(const QUuid &id, std::unique_lock<std::mutex> &lock);

    FileSystem &m_fileSystem;
    const QString m_blobsPath;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<QUuid> m_queue;
    // Queued or under way, for forget().
    QSet<QUuid> m_pending;
    // Being deleted, by the thread or by forget().
    QSet<QUuid> m_underWay;
    std::optional<QString> m_failure;
    bool m_stopping = false;
    std::once_flag m_stopped;
    // Started with the first folder queued.
    std::thread m_thread;
};

} // namespace pellora
