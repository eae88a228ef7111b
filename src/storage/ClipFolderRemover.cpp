#include "storage/ClipFolderRemover.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/json/Json.h"
#include "storage/HistoryFileWriter.h"
#include "storage/HistoryStoreError.h"

#include <utility>

namespace pellora {

ClipFolderRemover::ClipFolderRemover(FileSystem &fileSystem, QString blobsPath)
    : m_fileSystem(fileSystem)
    , m_blobsPath(std::move(blobsPath))
{
}

ClipFolderRemover::~ClipFolderRemover()
{
    stop();
}

void ClipFolderRemover::remove(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        for (const QUuid &id : ids) {
            if (!m_pending.contains(id)) {
                m_pending.insert(id);
                m_queue.push_back(id);
            }
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

void ClipFolderRemover::forget(const QUuid &id)
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return !m_underWay.contains(id); });
    if (!m_pending.contains(id))
        return;
    std::erase(m_queue, id);
    // Deleted here, before the caller puts a folder of the same name in its place; under way
    // like one the thread deletes, so that the remover's lock is not held meanwhile.
    deleteUnderWay(id, lock);
}

void ClipFolderRemover::deleteUnderWay(const QUuid &id, std::unique_lock<std::mutex> &lock)
{
    m_underWay.insert(id);
    lock.unlock();
    std::optional<QString> failure = removeFolder(id);
    lock.lock();
    m_underWay.remove(id);
    m_pending.remove(id);
    if (failure)
        m_failure = std::move(failure);
    m_done.notify_all();
}

void ClipFolderRemover::waitUntilDone()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_stopping || (m_queue.empty() && m_underWay.isEmpty()); });
}

void ClipFolderRemover::stop()
{
    std::call_once(m_stopped, [this] {
        std::thread thread;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            thread = std::move(m_thread);
        }
        m_wake.notify_all();
        m_done.notify_all();
        if (thread.joinable())
            thread.join();
    });
}

std::optional<QString> ClipFolderRemover::takeFailure()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

void ClipFolderRemover::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            break;
        const QUuid id = m_queue.front();
        m_queue.pop_front();
        deleteUnderWay(id, lock);
    }
    m_done.notify_all();
}

QString ClipFolderRemover::folderPath(const QString &blobsPath, const QUuid &id)
{
    return blobsPath + u'/' + json::uuidString(id);
}

void ClipFolderRemover::removeNow(const QUuid &id) const
{
    const QString path = folderPath(m_blobsPath, id);
    if (m_fileSystem.exists(path))
        m_fileSystem.removeItem(path);
}

std::optional<QString> ClipFolderRemover::removeFolder(const QUuid &id) const
{
    try {
        removeNow(id);
        return std::nullopt;
    } catch (const std::exception &error) {
        return HistoryStoreError::cannotRemoveStoredData(plainDescription(error)).errorDescription();
    }
}

} // namespace pellora
