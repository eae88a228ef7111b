#pragma once

#include "storage/StoredClip.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora {

class FileSystem;

// Deletes the files that crashes left in the folders of the clips a history opened with (a
// search text's file no record names, a temporary file of a write never renamed), on a thread
// of its own: finding them takes a listing of every clip's folder, which would make the opening
// cost a look at the disk for each clip.
//
// The history changes meanwhile, so the files are judged by the clips' records as they stood at
// opening and by what the store has written into the folders since: before a file is written
// into a clip's folder, keepFile() names it, and before a new folder takes a clip's place,
// keepFolder() names the clip. Those files (and the temporary files of their writes), and every
// file of such a folder, are never deleted. A clip's files are judged and deleted under the
// tidier's lock, which those calls take: a file named there either was not yet written when the
// folder was listed, or is found named. A clip whose folder the history drops meanwhile is
// tidied like any other; its folder goes anyway.
class ClipFolderTidier {
public:
    // The names of the leftovers in the clip's folder, as its records name the files there;
    // called on the tidier's thread with none of the tidier's locks held.
    using FindLeftovers = std::function<QStringList(const StoredClip &clip)>;

    // The file system must outlive the tidier.
    ClipFolderTidier(FileSystem &fileSystem, QString blobsPath);
    // stop().
    ~ClipFolderTidier();
    ClipFolderTidier(const ClipFolderTidier &) = delete;
    ClipFolderTidier &operator=(const ClipFolderTidier &) = delete;

    // Tidies the clips' folders, in order, on a thread of its own (here, when no thread can be
    // started). Once at most.
    void start(QList<StoredClip> clips, FindLeftovers findLeftovers);
    // Before a file is written into the clip's folder under name. Safe on any thread.
    void keepFile(const QUuid &clipID, const QString &name);
    // Before a new folder takes the place of the clip's. Safe on any thread.
    void keepFolder(const QUuid &clipID);
    // Blocks until every folder is tidied, or the tidier is stopped.
    void waitUntilDone();
    // Ends the thread once the folder under way is tidied; the rest is left for the next
    // opening. Safe from any thread, any number of times.
    void stop();
    // The text of the latest deletion that failed since the last call, then none.
    std::optional<QString> takeFailure();

private:
    void run();
    // Deletes the leftovers of the clip that nothing written since opening may be, under the
    // lock.
    void removeLeftovers(const QUuid &clipID, const QStringList &names);
    bool isKept(const QUuid &clipID, const QString &name) const;

    FileSystem &m_fileSystem;
    const QString m_blobsPath;
    QList<StoredClip> m_clips;
    FindLeftovers m_findLeftovers;

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    // What the store has written into the folders since opening; forgotten once all is tidied.
    QHash<QUuid, QSet<QString>> m_keptFiles;
    QSet<QUuid> m_keptFolders;
    std::optional<QString> m_failure;
    // Nothing is left to tidy: every folder is tidied, or the tidier stopped (or never started).
    bool m_done = true;
    std::atomic<bool> m_stopping = false;
    std::once_flag m_stopped;
    std::thread m_thread;
};

} // namespace pellora
