#include "e2e/support/KeyboardProbe.h"

#include "support/EventLoop.h"

#include <QElapsedTimer>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>

namespace pellora::e2e {

::testing::AssertionResult keyboardIsFreeWithinASecond()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return ::testing::AssertionFailure() << "no display";
    QElapsedTimer elapsed;
    elapsed.start();
    int status = GrabSuccess;
    do {
        status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                               GrabModeAsync, CurrentTime);
        if (status == GrabSuccess)
            XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
    } while (status != GrabSuccess && !test::processEventsUntil([] { return false; }, 0.01) &&
             elapsed.elapsed() < 1000);
    XCloseDisplay(display);
    if (status == GrabSuccess)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the keyboard is still held (grab status " << status
                                         << ") a second later";
}

} // namespace pellora::e2e
