#include "storage/ClipFolderTidier.h"

#include "platform/filesystem/FileSystem.h"
#include "storage/ClipFolderRemover.h"
#include "storage/HistoryFileWriter.h"
#include "storage/HistoryStoreTexts.h"

#include <system_error>
#include <utility>

namespace pellora {

ClipFolderTidier::ClipFolderTidier(FileSystem &fileSystem, QString blobsPath)
    : m_fileSystem(fileSystem)
    , m_blobsPath(std::move(blobsPath))
{
}

ClipFolderTidier::~ClipFolderTidier()
{
    stop();
}

void ClipFolderTidier::start(QList<StoredClip> clips, FindLeftovers findLeftovers)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_thread.joinable() || m_stopping || clips.isEmpty())
            return;
        m_clips = std::move(clips);
        m_findLeftovers = std::move(findLeftovers);
        m_done = false;
        try {
            m_thread = std::thread([this] { run(); });
            return;
        } catch (const std::system_error &) {
            // No thread to spare: tidied here, as opening did before.
        }
    }
    run();
}

void ClipFolderTidier::keepFile(const QUuid &clipID, const QString &name)
{
    const std::lock_guard lock(m_mutex);
    if (!m_done)
        m_keptFiles[clipID].insert(name);
}

void ClipFolderTidier::keepFolder(const QUuid &clipID)
{
    const std::lock_guard lock(m_mutex);
    if (!m_done)
        m_keptFolders.insert(clipID);
}

void ClipFolderTidier::waitUntilDone()
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_done; });
}

void ClipFolderTidier::stop()
{
    std::call_once(m_stopped, [this] {
        m_stopping = true;
        std::thread thread;
        {
            const std::lock_guard lock(m_mutex);
            thread = std::move(m_thread);
        }
        if (thread.joinable())
            thread.join();
    });
}

std::optional<QString> ClipFolderTidier::takeFailure()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

void ClipFolderTidier::run()
{
    for (const StoredClip &clip : std::as_const(m_clips)) {
        if (m_stopping)
            break;
        // The slow part, a listing of the folder, with the lock free: the store goes on writing.
        const QStringList leftovers = m_findLeftovers(clip);
        if (!leftovers.isEmpty())
            removeLeftovers(clip.id, leftovers);
    }
    const std::lock_guard lock(m_mutex);
    m_done = true;
    m_keptFiles.clear();
    m_keptFolders.clear();
    m_clips.clear();
    m_finished.notify_all();
}

void ClipFolderTidier::removeLeftovers(const QUuid &clipID, const QStringList &names)
{
    const std::lock_guard lock(m_mutex);
    if (m_keptFolders.contains(clipID))
        return;
    const QString folderPrefix = ClipFolderRemover::folderPath(m_blobsPath, clipID) + u'/';
    for (const QString &name : names) {
        if (isKept(clipID, name))
            continue;
        const QString path = folderPrefix + name;
        try {
            m_fileSystem.removeItem(path);
        } catch (const std::exception &error) {
            // Gone with its clip's folder meanwhile is gone all the same.
            if (m_fileSystem.exists(path))
                m_failure = historyStoreTexts().stagingNotCleanedUp + describeError(error);
        }
    }
}

bool ClipFolderTidier::isKept(const QUuid &clipID, const QString &name) const
{
    const auto kept = m_keptFiles.constFind(clipID);
    if (kept == m_keptFiles.cend())
        return false;
    if (kept->contains(name))
        return true;
    // A temporary file of a write to a kept file: the write may be under way.
    const std::optional<QString> target = atomicWriteTargetOf(name);
    return target && kept->contains(*target);
}

} // namespace pellora
