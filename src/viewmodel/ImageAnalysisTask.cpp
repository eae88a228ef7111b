#include "viewmodel/ImageAnalysisTask.h"

namespace pellora {

ImageAnalysisTask::ImageAnalysisTask(QFuture<ClipboardImageAnalysis> future, QObject *context,
                                     Handler handler)
    : m_watcher(new QFutureWatcher<ClipboardImageAnalysis>(context))
{
    QObject::connect(m_watcher, &QFutureWatcherBase::finished, m_watcher,
                     [this, handler = std::move(handler)] {
                         if (!m_cancelled)
                             handler(m_watcher->future());
                     });
    m_watcher->setFuture(std::move(future));
}

ImageAnalysisTask::~ImageAnalysisTask()
{
    cancel();
    // The handler may be the one destroying this task, from inside the watcher's signal.
    m_watcher->deleteLater();
}

void ImageAnalysisTask::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    QObject::disconnect(m_watcher, nullptr, nullptr, nullptr);
    m_watcher->future().cancel();
}

ImageAnalysisOutcome imageAnalysisOutcome(const QFuture<ClipboardImageAnalysis> &future)
{
    using Kind = ImageAnalysisOutcome::Kind;
    try {
        if (future.resultCount() > 0)
            return {Kind::analysed, future.result(), {}};
        // No result: rethrows the error the analysis ended with, if any.
        QFuture<ClipboardImageAnalysis>(future).waitForFinished();
        return {Kind::cancelled, {}, {}};
    } catch (const ImageAnalysisCancelledError &) {
        return {Kind::cancelled, {}, {}};
    } catch (const Error &error) {
        return {Kind::failed, {}, error.errorDescription()};
    } catch (const std::exception &error) {
        return {Kind::failed, {}, QString::fromLocal8Bit(error.what())};
    }
}

} // namespace pellora
