#include "model/ClipboardCaptureWorker.h"

#include "platform/clock/Clock.h"
#include "platform/pasteboard/Pasteboard.h"

#include <QPromise>
#include <atomic>
#include <limits>

namespace pellora {

// Shared by the worker and its captures; the captures run on one thread, one after the other.
struct ClipboardCaptureWorker::Progress {
    // The latest change a capture has read (on the capture thread only).
    std::int64_t latestChangeRead = std::numeric_limits<std::int64_t>::min();
    // Raised by cancel(): a capture asked for before it gives no result.
    std::atomic<std::uint64_t> cancellations = 0;
};

ClipboardCaptureWorker::ClipboardCaptureWorker(const Pasteboard &pasteboard, const Clock &clock)
    : m_pasteboard(pasteboard)
    , m_clock(clock)
    , m_progress(std::make_shared<Progress>())
{
    m_thread.setMaxThreadCount(1);
}

ClipboardCaptureWorker::~ClipboardCaptureWorker()
{
    cancel();
    m_thread.clear();
    m_thread.waitForDone();
}

QFuture<std::optional<ClipboardItem>>
ClipboardCaptureWorker::capture(std::int64_t changeCount, ClipboardCapturePolicy policy,
                                std::optional<QString> sourceApplicationName,
                                std::optional<QString> sourceApplicationBundleIdentifier,
                                std::optional<QString> sourceApplicationIconReference)
{
    auto promise = std::make_shared<QPromise<std::optional<ClipboardItem>>>();
    QFuture<std::optional<ClipboardItem>> future = promise->future();
    promise->start();
    const Date askedAt = m_clock.now();
    const Pasteboard *pasteboard = &m_pasteboard;
    std::shared_ptr<Progress> progress = m_progress;
    const std::uint64_t cancellations = progress->cancellations.load();
    const auto cancelled = [progress, cancellations] {
        return progress->cancellations.load() != cancellations;
    };
    m_thread.start([promise, pasteboard, progress, cancelled, changeCount, askedAt,
                    policy = std::move(policy), name = std::move(sourceApplicationName),
                    identifier = std::move(sourceApplicationBundleIdentifier),
                    icon = std::move(sourceApplicationIconReference)] {
        if (cancelled() || changeCount <= progress->latestChangeRead) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        try {
            std::optional<ClipboardItem> item;
            // An excluded application's copy is refused before the pasteboard is looked at.
            if (!isExcludedFromCapture(identifier, policy)) {
                // A change replaced before anything of it was read has nothing to capture.
                const PasteboardSnapshot snapshot = pasteboard->snapshotOf(changeCount);
                if (!snapshot.items && pasteboard->changeCount() != changeCount) {
                    promise->future().cancel();
                    promise->finish();
                    return;
                }
                progress->latestChangeRead = changeCount;
                item = captureFromPasteboardItems(snapshot.items, policy, name, identifier, icon,
                                                  snapshot.change.madeAt.value_or(askedAt));
            }
            // Nothing read because the copy was replaced while it was read is no refusal:
            // nothing is reported.
            if (cancelled() || (!item && pasteboard->changeCount() != changeCount))
                promise->future().cancel();
            else
                promise->addResult(std::move(item));
        } catch (...) {
            if (cancelled())
                promise->future().cancel();
            else
                promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

void ClipboardCaptureWorker::cancel()
{
    m_progress->cancellations.fetch_add(1);
    m_pasteboard.interruptReads();
}

void ClipboardCaptureWorker::waitForCaptures()
{
    m_thread.waitForDone();
}

} // namespace pellora
