#pragma once

struct _XDisplay;

namespace pellora::test {

// The owner changes of CLIPBOARD, as the X server reports them to a connection of the test's
// own: each copy that the test makes is seen taking the clipboard, in the server's order. Once
// a change has been seen here, the server has made it, before any request it handles later.
// One thread at a time may use it.
class ClipboardOwnerWatch {
public:
    ClipboardOwnerWatch();
    ~ClipboardOwnerWatch();
    ClipboardOwnerWatch(const ClipboardOwnerWatch &) = delete;
    ClipboardOwnerWatch &operator=(const ClipboardOwnerWatch &) = delete;

    bool isWatching() const { return m_watching; }

    // Waits until the next owner has taken the clipboard, keeping the Qt event loop turning.
    bool waitForNextOwner(double timeoutSeconds = 15);
    // The same on a thread without an event loop, such as another connection's own.
    bool waitForNextOwnerWithoutEventLoop();

private:
    bool nextChangeArrived();

    _XDisplay *m_display;
    int m_eventBase = 0;
    bool m_watching = false;
};

} // namespace pellora::test
