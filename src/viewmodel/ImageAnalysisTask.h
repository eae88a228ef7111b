#pragma once

#include "model/ClipboardImageAnalysis.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>

namespace pellora {

// One running analysis of an item's images: the analyzer's future, watched from the thread
// that starts it, so its end is handled there. Ending the task (cancel or destruction)
// cancels the analysis and guarantees the handler is not called afterwards.
class ImageAnalysisTask {
public:
    using Handler = std::function<void(const QFuture<ClipboardImageAnalysis> &)>;

    // The watcher lives under context (for clean-up together with it); handler runs once,
    // on context's thread, when the analysis ends by itself.
    ImageAnalysisTask(QFuture<ClipboardImageAnalysis> future, QObject *context, Handler handler);
    ~ImageAnalysisTask();
    ImageAnalysisTask(const ImageAnalysisTask &) = delete;
    ImageAnalysisTask &operator=(const ImageAnalysisTask &) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    QFutureWatcher<ClipboardImageAnalysis> *m_watcher;
    bool m_cancelled = false;
};

// The outcome of a finished analysis future.
struct ImageAnalysisOutcome {
    enum class Kind { analysed, failed, cancelled };
    Kind kind = Kind::cancelled;
    ClipboardImageAnalysis analysis;
    // failed: the error's description.
    QString errorDescription;
};

// Reads a finished future: its result, the description of the error it holds, or cancelled
// when it was cancelled or failed with ImageAnalysisCancelledError.
ImageAnalysisOutcome imageAnalysisOutcome(const QFuture<ClipboardImageAnalysis> &future);

} // namespace pellora
