#pragma once

#include "platform/workspace/RunningApplication.h"

#include <QList>
#include <QObject>

namespace pellora {

// The live side of the workspace: which applications have windows, which one is in front,
// and bringing one of them to the front. Lives on the main thread; every answer comes from
// what the desktop last reported, so asking is cheap enough for a 10 ms poll.
class RunningApplications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~RunningApplications() override = default;

    // The application of the active window; none when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // One entry per application process with a managed window, in the order the windows were
    // first shown. An application's window is the one of it that was active last.
    virtual QList<RunningApplication> runningApplications() = 0;
    // This process as an application: Pellora's bundle identifier and process id (the window
    // is 0). Its windows are reported with this bundle identifier.
    virtual RunningApplication currentApplication() const = 0;

    // Asks the window manager to activate the application's window (as a pager would, so it
    // is not refused as focus stealing), switching to its workspace first when it is on
    // another one. The window manager reads the request after whatever this program's windows
    // asked of the desktop before (a window of ours hidden or shown). False when it has no
    // window or the window is gone; true only says the request was sent.
    virtual bool activate(const RunningApplication &application) = 0;
    // Whether the application's window is on another workspace than the one shown: activate()
    // then switches to that workspace first, which window managers may take longer to show.
    virtual bool isOnAnotherWorkspace(const RunningApplication &application)
    {
        (void)application;
        return false;
    }
    // The window's title as it is now; empty when it has none or cannot be read.
    virtual QString windowTitle(quint64 window)
    {
        (void)window;
        return {};
    }
    // Whether the application's window is the active window now (and so in front).
    virtual bool isActiveAndFrontmost(const RunningApplication &application) = 0;
    // Whether the application has quit, or at least no longer has the window it was seen with.
    virtual bool isTerminated(const RunningApplication &application) = 0;

    // The running applications with exactly this bundle identifier, in runningApplications()
    // order.
    QList<RunningApplication> runningApplications(const QString &bundleIdentifier);
    // Asks the window manager to activate one of this program's own windows, as activate()
    // asks (a minimized window is restored by it too).
    bool activateOwnWindow(quint64 window);

Q_SIGNALS:
    // Another application became the active one (also Pellora itself). Delivered on the main
    // thread, once per change of the active application, not for every window of it.
    void applicationActivated(const pellora::RunningApplication &application);
};

} // namespace pellora
