#include "model/ClipboardCaptureWorker.h"

#include "platform/clock/Clock.h"
#include "platform/pasteboard/Pasteboard.h"

#include <QPromise>
#include <memory>

namespace pellora {

namespace {

// The time the capture was asked for, which its item's dates hold.
class StartedAt final : public Clock {
public:
    StartedAt(Date date, double monotonic)
        : m_date(date)
        , m_monotonic(monotonic)
    {
    }
    Date now() const override { return m_date; }
    double monotonicSeconds() const override { return m_monotonic; }

private:
    Date m_date;
    double m_monotonic;
};

} // namespace

ClipboardCaptureWorker::ClipboardCaptureWorker(const Pasteboard &pasteboard, const Clock &clock)
    : m_pasteboard(pasteboard)
    , m_clock(clock)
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
ClipboardCaptureWorker::capture(ClipboardCapturePolicy policy,
                                std::optional<QString> sourceApplicationName,
                                std::optional<QString> sourceApplicationBundleIdentifier,
                                std::optional<QString> sourceApplicationIconReference)
{
    cancel();
    auto promise = std::make_shared<QPromise<std::optional<ClipboardItem>>>();
    m_latest = promise->future();
    promise->start();
    const StartedAt startedAt(m_clock.now(), m_clock.monotonicSeconds());
    const Pasteboard *pasteboard = &m_pasteboard;
    const std::int64_t changeCount = m_pasteboard.changeCount();
    m_thread.start([promise, pasteboard, changeCount, startedAt, policy = std::move(policy),
                    name = std::move(sourceApplicationName),
                    identifier = std::move(sourceApplicationBundleIdentifier),
                    icon = std::move(sourceApplicationIconReference)] {
        if (!promise->isCanceled()) {
            try {
                std::optional<ClipboardItem> item =
                    captureFromPasteboard(*pasteboard, policy, name, identifier, icon, startedAt);
                // Changed while it was read: what was read may be the next copy, or our own
                // write, not the copy this capture was asked for.
                if (pasteboard->changeCount() != changeCount)
                    promise->future().cancel();
                if (!promise->isCanceled())
                    promise->addResult(std::move(item));
            } catch (...) {
                if (!promise->isCanceled())
                    promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return m_latest;
}

void ClipboardCaptureWorker::cancel()
{
    if (m_latest.isFinished())
        return;
    m_latest.cancel();
    m_pasteboard.interruptReads();
}

void ClipboardCaptureWorker::waitForCaptures()
{
    m_thread.waitForDone();
}

} // namespace pellora
