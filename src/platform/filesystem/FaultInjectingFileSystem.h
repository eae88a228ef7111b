#pragma once

#include "platform/filesystem/PosixFileSystem.h"

#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <mutex>
#include <vector>

namespace pellora {

// A failure to inject: the step fails with errorNumber for calls whose path contains
// pathContaining (every path when empty), after the first skipMatchingCalls matching calls,
// once or on every later matching call.
struct FileFault {
    FileSystemStep step;
    int errorNumber = EIO;
    QString pathContaining;
    int skipMatchingCalls = 0;
    bool everyCall = false;
};

// The POSIX file system over a fresh temporary folder (removed with the object), whose
// operations can be made to fail and are counted. For tests: a failed exists() or isFolder()
// step answers false.
class FaultInjectingFileSystem final : public PosixFileSystem {
public:
    FaultInjectingFileSystem();

    // The temporary folder, absolute, without a trailing "/".
    QString root() const;
    // root() + "/" + relativePath.
    QString path(const QString &relativePath) const;

    void inject(const FileFault &fault);
    // The next call of step (on a path containing pathContaining) fails with errorNumber.
    void failNext(FileSystemStep step, int errorNumber = EIO, const QString &pathContaining = {});
    // Every later call of step (on a path containing pathContaining) fails.
    void failAlways(FileSystemStep step, int errorNumber = EIO, const QString &pathContaining = {});
    void clearFaults();

    // Runs action(path) each time step is reached, before any injected failure, on the thread
    // that takes the step and with no lock of this file system held; to change the files under
    // an operation that is under way (e.g. truncate a file that is being read).
    void runAtStep(FileSystemStep step, std::function<void(const QString &path)> action);
    void clearActions();

    // How many times step was reached (failed calls included), optionally only on paths
    // containing pathContaining.
    int callCount(FileSystemStep step, const QString &pathContaining = {}) const;
    void resetCallCounts();

protected:
    int injectedError(FileSystemStep step, const QString &path) const override;

private:
    QTemporaryDir m_folder;
    // The history saves on a thread of its own while the test's thread writes: the faults, the
    // calls and the actions are shared by both. Never held while an action runs.
    mutable std::mutex m_mutex;
    mutable std::vector<FileFault> m_faults;
    mutable std::vector<std::pair<FileSystemStep, QString>> m_calls;
    std::vector<std::pair<FileSystemStep, std::function<void(const QString &)>>> m_actions;
};

} // namespace pellora
