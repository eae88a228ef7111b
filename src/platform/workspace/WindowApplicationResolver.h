#pragma once

#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/RunningApplication.h"

namespace pellora {

// What a top-level window says about the application it belongs to (EWMH and ICCCM
// properties). Untrusted: any client can put anything there.
struct WindowIdentity {
    quint64 window = 0;
    // _NET_WM_PID; 0 when absent.
    qint64 processIdentifier = 0;
    // _GTK_APPLICATION_ID and _KDE_NET_WM_DESKTOP_FILE: the application's own word for its
    // desktop-file id.
    QString gtkApplicationId;
    QString kdeDesktopFile;
    // WM_CLASS: the class ("KeePassXC", "firefox") and the instance name ("keepassxc").
    QString windowClass;
    QString windowInstance;
    // _NET_WM_NAME: the only word of a suite's shared windows for the part of the suite they
    // show ("Untitled 1 — LibreOffice Writer").
    QString title;
};

// Whether windows of this identity belong to a suite whose parts share their window names
// (LibreOffice): their part is read from the title, which changes as a document opens in
// the window, so such windows are described afresh each time.
bool isSuiteWindow(const WindowIdentity &identity);

// Turns a window's identity into the application it belongs to: the installed desktop entry
// it names (its application id, then its window class against StartupWMClass, then its class
// or instance as a desktop-file id), or Pellora itself for windows of this process.
class WindowApplicationResolver {
public:
    WindowApplicationResolver(InstalledApplications &installed, RunningApplication current);

    const RunningApplication &currentApplication() const { return m_current; }

    RunningApplication resolve(const WindowIdentity &identity);

private:
    InstalledApplications &m_installed;
    RunningApplication m_current;
};

} // namespace pellora
