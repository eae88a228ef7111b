#pragma once

#include <QString>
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
    // The active window's title; empty when it has none or there is none.
    virtual QString activeWindowTitle() { return {}; }
    // The active window's X window; 0 when there is none or it is not known.
    virtual quint64 activeWindow() { return 0; }
};

// An active window whose process a test sets.
class InMemoryActiveWindowProcess final : public ActiveWindowProcess {
public:
    std::optional<qint64> processId;
    QString title;

    std::optional<qint64> activeWindowProcessId() override { return processId; }
    QString activeWindowTitle() override { return title; }
};

} // namespace pellora
