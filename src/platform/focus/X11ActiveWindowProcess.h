#pragma once

#include "platform/focus/ActiveWindowProcess.h"

#include <QByteArray>
#include <memory>

namespace pellora {

// The active window as the window manager announces it on the root window (EWMH
// _NET_ACTIVE_WINDOW) and the process that window names (_NET_WM_PID). Read over a connection
// of its own, opened on first use and again after it broke; a window that has gone, or a
// window manager that announces nothing, gives none.
class X11ActiveWindowProcess final : public ActiveWindowProcess {
public:
    // The display named by DISPLAY when displayName is empty.
    explicit X11ActiveWindowProcess(QByteArray displayName = {});
    ~X11ActiveWindowProcess() override;
    X11ActiveWindowProcess(const X11ActiveWindowProcess &) = delete;
    X11ActiveWindowProcess &operator=(const X11ActiveWindowProcess &) = delete;

    std::optional<qint64> activeWindowProcessId() override;

private:
    struct Connection;
    bool ensureConnected();

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
};

} // namespace pellora
