#pragma once

typedef struct _XDisplay Display;

namespace pellora {

// Xlib reports protocol errors asynchronously to one process-wide handler whose default ends
// the process. A request that the server may refuse (a grab another client holds) is made
// inside a trap: the first error on the trap's connection is kept for the caller to read after
// XSync, and errors on other connections go on to whichever handler was installed before.
// The handler is installed once and chains; traps may be nested only on different displays.
class X11ServerErrorTrap {
public:
    explicit X11ServerErrorTrap(Display *display);
    ~X11ServerErrorTrap();
    X11ServerErrorTrap(const X11ServerErrorTrap &) = delete;
    X11ServerErrorTrap &operator=(const X11ServerErrorTrap &) = delete;

    // Waits for the server to answer everything sent so far; returns the first error code that
    // arrived on the trap's connection since the trap was made (0 when none).
    int sync();

private:
    Display *m_display;
};

} // namespace pellora
