#pragma once

#include <QtGlobal>

namespace pellora::test {

// Stops a process with SIGSTOP for the object's life (a daemon that hangs), and lets it go on.
class StoppedProcess {
public:
    explicit StoppedProcess(qint64 process);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;

    bool isStopped() const { return m_stopped; }

private:
    qint64 m_process;
    bool m_stopped;
};

} // namespace pellora::test
