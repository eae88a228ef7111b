#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace pellora {

// The window in front, as the window manager tells it.
struct FrontmostWindow {
    qint64 process = 0;
    // Empty when unknown.
    QString title;
    // The X window; 0 when unknown.
    quint64 window = 0;
};

// The process that owns the window the window manager calls active, the frontmost window.
class ActiveWindowProcess {
public:
    virtual ~ActiveWindowProcess() = default;

    // None when no window is active, the active window names no process, or the display
    // cannot be read.
    virtual std::optional<qint64> activeWindowProcessId() = 0;
    // The same window with its title and X window, read now; none when there is no process.
    virtual std::optional<FrontmostWindow> frontmostWindow() = 0;
};

// An active window whose process a test sets.
class InMemoryActiveWindowProcess final : public ActiveWindowProcess {
public:
    std::optional<qint64> processId;
    QString title;

    std::optional<qint64> activeWindowProcessId() override { return processId; }
    std::optional<FrontmostWindow> frontmostWindow() override
    {
        if (!processId)
            return std::nullopt;
        return FrontmostWindow{*processId, title, 0};
    }
};

} // namespace pellora
