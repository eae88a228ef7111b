#pragma once

#include "platform/focus/ActiveWindowProcess.h"

namespace pellora {

class RunningApplications;

// The active window's process as the desktop's running applications report it: the
// frontmost application's process (its window's _NET_WM_PID on X11). None when no window is
// in front or the window names no process.
class FrontmostApplicationProcess final : public ActiveWindowProcess {
public:
    // The running applications must outlive this.
    explicit FrontmostApplicationProcess(RunningApplications &applications);

    std::optional<qint64> activeWindowProcessId() override;
    std::optional<FrontmostWindow> frontmostWindow() override;

private:
    RunningApplications &m_applications;
};

} // namespace pellora
