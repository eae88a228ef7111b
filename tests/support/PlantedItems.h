#pragma once

#include <QString>
#include <atomic>
#include <thread>

namespace pellora::test {

// The user ID of "nobody": another user that every system has, to whom root can hand a file.
inline constexpr unsigned anotherUserID = 65534;
// How that user's items are named in the texts that say whose they are.
inline constexpr const char *anotherUserName = "nobody (user ID 65534)";

// What may be planted in place of a file the program reads, as another user could where a
// folder was open to others. Each replaces whatever is at the path.
enum class PlantedItem {
    // A FIFO without a writer: a plain open for reading waits for one for ever.
    fifo,
    // A symbolic link to /dev/zero, which never ends.
    deviceLink,
    // A symbolic link to a regular file of another user, holding bytes (root only).
    linkToAnotherUsersFile,
    // A regular file of another user, holding bytes, in the path's place (root only).
    anotherUsersFile,
};

// Plants the item at path; false when it cannot be made here (another user's items need root).
// target: the folder for the file a link leads to.
bool plant(PlantedItem item, const QString &path, const QByteArray &bytes,
           const QString &targetFolder);
// The item's name, for a trace.
const char *nameOf(PlantedItem item);

// Watches code that opens a FIFO: when it has not returned after a grace period, it waits on
// the FIFO, and is let go (the FIFO is opened and closed at its other end, so the wait ends)
// and counted. So a test of code that would wait for ever ends, and fails.
class FifoWaitWatch {
public:
    explicit FifoWaitWatch(QString fifoPath);
    ~FifoWaitWatch();
    FifoWaitWatch(const FifoWaitWatch &) = delete;
    FifoWaitWatch &operator=(const FifoWaitWatch &) = delete;

    // Called once the code watched has returned: whether it had to be let go.
    bool heldUp();

private:
    QString m_path;
    std::atomic<bool> m_returned = false;
    std::atomic<bool> m_heldUp = false;
    std::thread m_thread;
};

} // namespace pellora::test
