#include "platform/xconnection/X11ConnectionLoss.h"

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>

namespace pellora {

namespace {

std::atomic<X11ConnectionLoss::Handler> lossHandler{nullptr};

// Every connection's loss reaches this process-wide handler first. Xlib's own, and the one the
// toolkit puts in its place, end the process; this one leaves the loss to the connection's
// exit handler, which Xlib calls next.
int leaveToTheConnection(Display *)
{
    return 0;
}

// In place of the exit(1) that Xlib calls once the handler above has returned. Xlib has locked
// the connection to this thread for the exit (so that no other thread uses it meanwhile); the
// lock is given back, or the thread that closes the connection later would wait for ever.
void connectionLost(Display *display, void *lost)
{
    XUnlockDisplay(display);
    if (lost)
        static_cast<std::atomic<bool> *>(lost)->store(true);
    X11ConnectionLoss::tell();
}

} // namespace

void X11ConnectionLoss::setHandler(Handler handler)
{
    lossHandler.store(handler);
}

void X11ConnectionLoss::watch(Display *display, std::atomic<bool> *lost)
{
    // Set again at each connection: the toolkit puts its own in place when it connects.
    XSetIOErrorHandler(&leaveToTheConnection);
    XSetIOErrorExitHandler(display, &connectionLost, lost);
}

void X11ConnectionLoss::tell()
{
    if (const Handler handler = lossHandler.load())
        handler();
}

} // namespace pellora
