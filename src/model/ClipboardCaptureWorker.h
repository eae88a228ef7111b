#pragma once

#include "model/ClipboardCapture.h"

#include <QFuture>
#include <QThreadPool>
#include <optional>

namespace pellora {

class Clock;
class Pasteboard;

// Captures the pasteboard off the calling thread. Reading another application's copy waits
// for that application (seconds for one that renders a format only when asked, and the
// owner may be one of our own windows, served by the very GUI thread that asks), so the GUI
// thread only starts a capture and takes its outcome when it is ready.
//
// One capture runs at a time, and only the newest counts: starting a capture cancels the one
// before (its future is cancelled and gives no result) and makes its reads in progress give up.
// A capture whose pasteboard changed before its read ended is cancelled the same way.
class ClipboardCaptureWorker {
public:
    // The pasteboard and the clock must outlive the worker.
    ClipboardCaptureWorker(const Pasteboard &pasteboard, const Clock &clock);
    ~ClipboardCaptureWorker();
    ClipboardCaptureWorker(const ClipboardCaptureWorker &) = delete;
    ClipboardCaptureWorker &operator=(const ClipboardCaptureWorker &) = delete;

    // Starts captureFromPasteboard on the pasteboard's current contents and returns at once.
    // The future gives the new item or none, or rethrows its ClipboardCaptureError from
    // result(). The item's dates are the clock's time at this call. Continue with
    // then(contextObject, ...) to take the outcome on the context's thread.
    QFuture<std::optional<ClipboardItem>>
    capture(ClipboardCapturePolicy policy, std::optional<QString> sourceApplicationName,
            std::optional<QString> sourceApplicationBundleIdentifier,
            std::optional<QString> sourceApplicationIconReference);

    // Cancels the capture in progress, if any.
    void cancel();

    // Waits until no capture runs (for tests and for shutting down).
    void waitForCaptures();

private:
    const Pasteboard &m_pasteboard;
    const Clock &m_clock;
    QFuture<std::optional<ClipboardItem>> m_latest;
    QThreadPool m_thread;
};

} // namespace pellora
