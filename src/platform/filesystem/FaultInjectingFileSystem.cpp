#include "platform/filesystem/FaultInjectingFileSystem.h"

#include <algorithm>

namespace pellora {

FaultInjectingFileSystem::FaultInjectingFileSystem()
{
    if (!m_folder.isValid())
        throw FileSystemError(FileOperation::createFolder, m_folder.path(), EIO, {},
                              m_folder.errorString());
}

QString FaultInjectingFileSystem::root() const
{
    return m_folder.path();
}

QString FaultInjectingFileSystem::path(const QString &relativePath) const
{
    return root() + u'/' + relativePath;
}

void FaultInjectingFileSystem::inject(const FileFault &fault)
{
    const std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

void FaultInjectingFileSystem::failNext(FileSystemStep step, int errorNumber,
                                        const QString &pathContaining)
{
    inject({step, errorNumber, pathContaining, 0, false});
}

void FaultInjectingFileSystem::failAlways(FileSystemStep step, int errorNumber,
                                          const QString &pathContaining)
{
    inject({step, errorNumber, pathContaining, 0, true});
}

void FaultInjectingFileSystem::clearFaults()
{
    const std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void FaultInjectingFileSystem::runAtStep(FileSystemStep step,
                                         std::function<void(const QString &)> action)
{
    const std::lock_guard lock(m_mutex);
    m_actions.emplace_back(step, std::move(action));
}

void FaultInjectingFileSystem::clearActions()
{
    const std::lock_guard lock(m_mutex);
    m_actions.clear();
}

int FaultInjectingFileSystem::callCount(FileSystemStep step, const QString &pathContaining) const
{
    const std::lock_guard lock(m_mutex);
    return int(std::count_if(m_calls.begin(), m_calls.end(), [&](const auto &call) {
        return call.first == step && call.second.contains(pathContaining);
    }));
}

void FaultInjectingFileSystem::resetCallCounts()
{
    const std::lock_guard lock(m_mutex);
    m_calls.clear();
}

int FaultInjectingFileSystem::injectedError(FileSystemStep step, const QString &path) const
{
    std::vector<std::function<void(const QString &)>> actions;
    {
        const std::lock_guard lock(m_mutex);
        m_calls.emplace_back(step, path);
        for (const auto &[actionStep, action] : m_actions) {
            if (actionStep == step)
                actions.push_back(action);
        }
    }
    // Run without the lock: an action may wait for another thread that takes a step meanwhile,
    // or take a lock of the code under test that a thread holds while it takes one.
    for (const auto &action : actions)
        action(path);
    const std::lock_guard lock(m_mutex);
    for (auto fault = m_faults.begin(); fault != m_faults.end(); ++fault) {
        if (fault->step != step || !path.contains(fault->pathContaining))
            continue;
        if (fault->skipMatchingCalls > 0) {
            --fault->skipMatchingCalls;
            continue;
        }
        const int error = fault->errorNumber;
        if (!fault->everyCall)
            m_faults.erase(fault);
        return error;
    }
    return 0;
}

} // namespace pellora
