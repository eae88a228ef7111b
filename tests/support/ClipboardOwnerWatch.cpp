#include "support/ClipboardOwnerWatch.h"

#include "support/EventLoop.h"

#include <QDeadlineTimer>

#include <poll.h>

// Xlib defines None, Bool and Status as macros: it comes after every other header.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace pellora::test {

namespace {

constexpr int waitSeconds = 15;

} // namespace

ClipboardOwnerWatch::ClipboardOwnerWatch()
    : m_display(XOpenDisplay(nullptr))
{
    int errorBase = 0;
    if (!m_display || !XFixesQueryExtension(m_display, &m_eventBase, &errorBase))
        return;
    const Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XFixesSelectSelectionInput(m_display, window, XInternAtom(m_display, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(m_display, False);
    m_watching = true;
}

ClipboardOwnerWatch::~ClipboardOwnerWatch()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool ClipboardOwnerWatch::nextChangeArrived()
{
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_eventBase + XFixesSelectionNotify)
            return true;
    }
    return false;
}

bool ClipboardOwnerWatch::waitForNextOwner(double timeoutSeconds)
{
    return processEventsUntil([&] { return nextChangeArrived(); }, timeoutSeconds);
}

bool ClipboardOwnerWatch::waitForNextOwnerWithoutEventLoop()
{
    const QDeadlineTimer deadline(waitSeconds * 1000);
    while (!nextChangeArrived()) {
        if (deadline.hasExpired())
            return false;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, int(deadline.remainingTime()));
    }
    return true;
}

} // namespace pellora::test
