#include "model/ClipboardImageAnalysis.h"

#include "model/EnumTable.h"
#include "model/Snippets.h"
#include "platform/imageanalysis/TesseractEngineFromModule.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pellora {

namespace {

constexpr RawValueRow<OCRRecognitionMode> modeNames[] = {
    {OCRRecognitionMode::fast, "fast"},
    {OCRRecognitionMode::accurate, "accurate"},
};

constexpr int defaultConcurrentAnalyses = 2;

// The allocator keeps freed memory for later use; a recognizer let go leaves megabytes that no
// other part of the program will ask for soon, so they go back to the system.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QStringList distinctInOrder(const QStringList &texts)
{
    QSet<QString> seen;
    QStringList distinct;
    for (const QString &text : texts) {
        if (!seen.contains(text)) {
            seen.insert(text);
            distinct.append(text);
        }
    }
    return distinct;
}

} // namespace

QString rawValue(OCRRecognitionMode mode)
{
    return rawValueOf(modeNames, mode);
}

std::optional<OCRRecognitionMode> ocrRecognitionModeFromRawValue(QStringView raw)
{
    return valueWithRawValue(modeNames, raw);
}

json::Value toJson(OCRRecognitionMode mode)
{
    return rawValueJson(modeNames, mode);
}

OCRRecognitionMode ocrRecognitionModeFromJson(const json::Value &value)
{
    return valueFromJson(modeNames, value, u"recognition mode"_qs);
}

TextRecognitionRequest textRecognitionRequest(OCRRecognitionMode mode)
{
    if (mode == OCRRecognitionMode::fast)
        return {TextRecognitionLevel::fast, false};
    return {TextRecognitionLevel::accurate, true};
}

QString ImageAnalysisCancelledError::errorDescription() const
{
    return u"The image analysis was cancelled."_qs;
}

ClipboardImageAnalysis runImageAnalysis(const QList<ClipboardRepresentation> &images,
                                        OCRRecognitionMode mode, bool recognizesText,
                                        ImageAnalysisEngine &engine,
                                        const std::function<bool()> &isCancelled)
{
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    ImageAnalysisRequests requests;
    if (recognizesText)
        requests.text = textRecognitionRequest(mode);
    QStringList textBlocks;
    QStringList payloads;
    for (const ClipboardRepresentation &image : images) {
        if (cancelled())
            throw ImageAnalysisCancelledError();
        const ImageAnalysisResults results =
            engine.perform(image.loadData(), requests, isCancelled);
        if (cancelled()) // the engine may have stopped part-way through the image
            throw ImageAnalysisCancelledError();
        QStringList lines;
        for (const RecognizedTextObservation &observation : results.text) {
            if (!observation.candidates.isEmpty())
                lines.append(observation.candidates.first());
        }
        if (recognizesText && !lines.isEmpty())
            textBlocks.append(lines.join(u'\n'));
        for (const BarcodeObservation &barcode : results.barcodes) {
            if (barcode.payload)
                payloads.append(*barcode.payload);
        }
    }
    return ClipboardImageAnalysis{trimmedNonEmpty(textBlocks.join(u'\n')),
                                  distinctInOrder(payloads)};
}

// Engines kept between analyses. An engine serves one analysis at a time; a new one is made
// only when every engine made so far is busy, so there are never more than worker threads.
class TesseractClipboardImageAnalyzer::EnginePool {
public:
    explicit EnginePool(ImageAnalysisEngineFactory makeEngine)
        : m_makeEngine(std::move(makeEngine))
    {
    }

    std::unique_ptr<ImageAnalysisEngine> take()
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_idle.empty()) {
                std::unique_ptr<ImageAnalysisEngine> engine = std::move(m_idle.back());
                m_idle.pop_back();
                return engine;
            }
        }
        return m_makeEngine();
    }

    void giveBack(std::unique_ptr<ImageAnalysisEngine> engine)
    {
        QMutexLocker lock(&m_mutex);
        m_idle.push_back(std::move(engine));
    }

    // Engines at work stay; they come back idle and go at the next release.
    void releaseIdle()
    {
        std::vector<std::unique_ptr<ImageAnalysisEngine>> released;
        {
            QMutexLocker lock(&m_mutex);
            released.swap(m_idle);
        }
        if (released.empty())
            return;
        released.clear();
        returnFreedMemory();
    }

private:
    ImageAnalysisEngineFactory m_makeEngine;
    QMutex m_mutex;
    std::vector<std::unique_ptr<ImageAnalysisEngine>> m_idle;
};

TesseractClipboardImageAnalyzer::TesseractClipboardImageAnalyzer()
    : TesseractClipboardImageAnalyzer(&makeTesseractEngineFromModule, defaultConcurrentAnalyses)
{
}

TesseractClipboardImageAnalyzer::TesseractClipboardImageAnalyzer(ImageAnalysisEngineFactory makeEngine,
                                                           int maximumConcurrentAnalyses,
                                                           std::chrono::milliseconds idleRelease)
    : m_engines(std::make_shared<EnginePool>(std::move(makeEngine)))
{
    m_threads.setMaxThreadCount(std::max(1, maximumConcurrentAnalyses));
    m_idleRelease.setSingleShot(true);
    m_idleRelease.setInterval(idleRelease);
    QObject::connect(&m_idleRelease, &QTimer::timeout, [this] {
        // An analysis still running restarts the wait when it ends.
        if (m_threads.activeThreadCount() == 0)
            m_engines->releaseIdle();
    });
}

TesseractClipboardImageAnalyzer::~TesseractClipboardImageAnalyzer()
{
    m_threads.clear();
    m_threads.waitForDone();
}

void TesseractClipboardImageAnalyzer::waitForAnalyses()
{
    m_threads.waitForDone();
}

QFuture<ClipboardImageAnalysis>
TesseractClipboardImageAnalyzer::analyzeImages(QList<ClipboardRepresentation> images,
                                            OCRRecognitionMode mode, bool recognizesText)
{
    auto promise = std::make_shared<QPromise<ClipboardImageAnalysis>>();
    QFuture<ClipboardImageAnalysis> future = promise->future();
    promise->start();
    if (images.isEmpty()) { // nothing to read: no engine, no thread
        promise->addResult(ClipboardImageAnalysis{});
        promise->finish();
        return future;
    }
    m_threads.start(
        [promise, engines = m_engines, idleRelease = &m_idleRelease, images = std::move(images),
         mode, recognizesText] {
            QThread::currentThread()->setPriority(QThread::LowPriority);
            if (!promise->isCanceled()) {
                std::unique_ptr<ImageAnalysisEngine> engine;
                try {
                    engine = engines->take();
                    promise->addResult(runImageAnalysis(images, mode, recognizesText, *engine,
                                                        [&] { return promise->isCanceled(); }));
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                if (engine)
                    engines->giveBack(std::move(engine));
            }
            promise->finish();
            QMetaObject::invokeMethod(idleRelease, qOverload<>(&QTimer::start),
                                      Qt::QueuedConnection);
        });
    return future;
}

} // namespace pellora
