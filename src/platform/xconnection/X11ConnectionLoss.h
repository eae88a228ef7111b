#pragma once

#include <atomic>

typedef struct _XDisplay Display;

namespace pellora {

// Xlib ends the whole process with exit(1) when the server of one of its connections goes away,
// from whichever thread was using that connection: the destructors of static objects then run
// while other threads still use them, and nothing is saved. For a connection watched here the
// loss goes to the program's handler instead, on the thread that found it, and the connection
// goes quiet: Xlib marks it broken, every later call on it fails at once, and the call that
// found the loss returns as a failure. Nothing here ends the process.
class X11ConnectionLoss {
public:
    // Called for each lost connection on the thread that used it; it returns to that thread.
    using Handler = void (*)();

    // Where losses go (none: nowhere); set once, before the connections open.
    static void setHandler(Handler handler);
    // From now on the loss of display's server goes to the handler. `lost`, when given, is
    // set first: a thread that polls the connection's socket stops polling it there (the
    // socket of a broken connection is always readable).
    static void watch(Display *display, std::atomic<bool> *lost = nullptr);
    // Tells the handler that a connection made without Xlib (xcb alone never ends the
    // process) has lost its server.
    static void tell();
};

} // namespace pellora
