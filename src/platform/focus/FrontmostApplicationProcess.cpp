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

std::optional<FrontmostWindow> FrontmostApplicationProcess::frontmostWindow()
{
    const std::optional<RunningApplication> frontmost = m_applications.frontmostApplication();
    if (!frontmost || frontmost->processIdentifier <= 0)
        return std::nullopt;
    return FrontmostWindow{frontmost->processIdentifier,
                           m_applications.windowTitle(frontmost->window), frontmost->window};
}

} // namespace pellora
