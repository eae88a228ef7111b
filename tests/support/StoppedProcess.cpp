#include "support/StoppedProcess.h"

#include <signal.h>

namespace pellora::test {

StoppedProcess::StoppedProcess(qint64 process)
    : m_process(process)
    , m_stopped(process > 0 && ::kill(pid_t(process), SIGSTOP) == 0)
{
}

StoppedProcess::~StoppedProcess()
{
    if (m_stopped)
        ::kill(pid_t(m_process), SIGCONT);
}

} // namespace pellora::test
