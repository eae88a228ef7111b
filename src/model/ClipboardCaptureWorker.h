#pragma once

#include "model/ClipboardCapture.h"

#include <QFuture>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace pellora {

class Clock;
class Pasteboard;

// Captures the pasteboard off the calling thread. Reading another application's copy waits
// for that application (seconds for one that renders a format only when asked, and the
// owner may be one of our own windows, served by the very GUI thread that asks), so the GUI
// thread only starts a capture and takes its outcome when it is ready.
//
// Every change is captured once, in the order the changes were made. Captures run one after
// the other, in the order they were asked for, each to its end: a newer change does not cancel
// the capture in progress. Its reads give up by themselves if the owner changes before they
// reach it (the copy was replaced before it could be read, and nothing is kept of it); reads
// that reached it stand, so a copy whose owner answered once and left is kept, though a newer
// change came before its capture ended. So is a copy whose owner answered a read meant for the
// copy before it and was replaced before its own capture began: it is captured from what the
// pasteboard kept of it (Pasteboard::snapshotOf).
class ClipboardCaptureWorker {
public:
    // The pasteboard and the clock must outlive the worker.
    ClipboardCaptureWorker(const Pasteboard &pasteboard, const Clock &clock);
    ~ClipboardCaptureWorker();
    ClipboardCaptureWorker(const ClipboardCaptureWorker &) = delete;
    ClipboardCaptureWorker &operator=(const ClipboardCaptureWorker &) = delete;

    // Starts captureFromPasteboard on the change that gave `changeCount` and returns at once.
    // The future gives the new item or none, or rethrows its ClipboardCaptureError from
    // result(). It is cancelled, before any content is read, when that change has been
    // captured already, or when the pasteboard has moved on to a later change and kept nothing
    // read of this one (the later change is captured when it is asked for: it may be our own
    // write). The item's dates are the change's date where the pasteboard knows it, else the
    // clock's time at this call.
    // Continue with then(contextObject, ...) to take the outcome on the context's thread.
    QFuture<std::optional<ClipboardItem>>
    capture(std::int64_t changeCount, ClipboardCapturePolicy policy,
            std::optional<QString> sourceApplicationName,
            std::optional<QString> sourceApplicationBundleIdentifier,
            std::optional<QString> sourceApplicationIconReference);

    // Cancels every capture not yet ended, and makes their reads give up.
    void cancel();

    // Waits until no capture runs (for tests and for shutting down).
    void waitForCaptures();

private:
    struct Progress;

    const Pasteboard &m_pasteboard;
    const Clock &m_clock;
    std::shared_ptr<Progress> m_progress;
    QThreadPool m_thread;
};

} // namespace pellora
