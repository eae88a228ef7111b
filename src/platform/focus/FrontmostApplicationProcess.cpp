#include "platform/focus/FrontmostApplicationProcess.h"

#include "platform/workspace/RunningApplications.h"

namespace pellora {

FrontmostApplicationProcess::FrontmostApplicationProcess(RunningApplications &applications)
    : m_applications(applications)
{
}

std::optional<qint64> FrontmostApplicationProcess::activeWindowProcessId()
{
    const std::optional<RunningApplication> frontmost = m_applications.frontmostApplication();
    if (!frontmost || frontmost->processIdentifier <= 0)
        return std::nullopt;
    return frontmost->processIdentifier;
}

QString FrontmostApplicationProcess::activeWindowTitle()
{
    const std::optional<RunningApplication> frontmost = m_applications.frontmostApplication();
    return frontmost ? m_applications.windowTitle(frontmost->window) : QString();
}

quint64 FrontmostApplicationProcess::activeWindow()
{
    const std::optional<RunningApplication> frontmost = m_applications.frontmostApplication();
    return frontmost ? frontmost->window : 0;
}

} // namespace pellora
