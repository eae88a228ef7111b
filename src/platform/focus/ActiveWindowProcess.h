#pragma once

#include <QtGlobal>
#include <optional>

namespace pellora {

// The process that owns the window the window manager calls active, the frontmost window.
class ActiveWindowProcess {
public:
    virtual ~ActiveWindowProcess() = default;

    // None when no window is active, the active window names no process, or the display
    // cannot be read.
    virtual std::optional<qint64> activeWindowProcessId() = 0;
};

// An active window whose process a test sets.
class InMemoryActiveWindowProcess final : public ActiveWindowProcess {
public:
    std::optional<qint64> processId;

    std::optional<qint64> activeWindowProcessId() override { return processId; }
};

} // namespace pellora
