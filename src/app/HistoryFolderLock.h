#pragma once

#include <QString>

namespace pellora {

// An exclusive lock on the history folder, held for the life of the process: whatever way a
// second copy is started (another session on the same home, no session bus, a second program),
// it finds the lock taken before it opens the history. The kernel drops the lock with the
// process, so a copy that was killed never leaves it behind.
class HistoryFolderLock {
public:
    enum class Outcome {
        // The lock is ours.
        acquired,
        // Another process holds it.
        heldElsewhere,
        // The folder cannot be made or opened (the history store reports why when it tries).
        unavailable,
    };

    // Makes the folder (and its missing parents) with mode 0700 when it is missing.
    explicit HistoryFolderLock(QString folder);
    ~HistoryFolderLock();
    HistoryFolderLock(const HistoryFolderLock &) = delete;
    HistoryFolderLock &operator=(const HistoryFolderLock &) = delete;

    Outcome acquire();
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    int m_descriptor = -1;
};

} // namespace pellora
