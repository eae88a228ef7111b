#pragma once

#include "model/ClipboardRepresentation.h"
#include "platform/foundation/Error.h"
#include "platform/imageanalysis/ImageAnalysisEngine.h"
#include "platform/json/Json.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellora {

// How carefully text in images is read.
enum class OCRRecognitionMode { fast, accurate };

inline constexpr std::array<OCRRecognitionMode, 2> allOCRRecognitionModes = {
    OCRRecognitionMode::fast, OCRRecognitionMode::accurate};

// "fast" or "accurate", also the stored form and the identity.
QString rawValue(OCRRecognitionMode mode);
// Exactly the two names, case-sensitive; none for anything else.
std::optional<OCRRecognitionMode> ocrRecognitionModeFromRawValue(QStringView raw);
json::Value toJson(OCRRecognitionMode mode);
// Throws json::JsonDecodingError for anything but the two names.
OCRRecognitionMode ocrRecognitionModeFromJson(const json::Value &value);

// fast: the fast level without language correction; accurate: the accurate level with it.
TextRecognitionRequest textRecognitionRequest(OCRRecognitionMode mode);

// What the images of one item hold.
struct ClipboardImageAnalysis {
    // All text read in all images, trimmed; absent when there was none.
    std::optional<QString> recognizedText;
    // The texts of the QR codes found, each once, in order of first appearance.
    QStringList qrPayloads;

    friend bool operator==(const ClipboardImageAnalysis &,
                           const ClipboardImageAnalysis &) = default;
};

// An analysis stopped because its caller cancelled it.
class ImageAnalysisCancelledError : public Error {
public:
    // "The image analysis was cancelled."
    QString errorDescription() const override;

    friend bool operator==(const ImageAnalysisCancelledError &,
                           const ImageAnalysisCancelledError &) = default;
};

// The analysis of an item's images, one after another with one engine, in the calling thread.
// Before each image isCancelled is asked, and a cancellation ends the analysis with
// ImageAnalysisCancelledError; a representation that cannot be loaded ends it with its
// ClipboardDataError, an image the engine cannot read with its ImageAnalysisError. All or
// nothing: one failing image fails the whole analysis.
ClipboardImageAnalysis runImageAnalysis(const QList<ClipboardRepresentation> &images,
                                        OCRRecognitionMode mode, bool recognizesText,
                                        ImageAnalysisEngine &engine,
                                        const std::function<bool()> &isCancelled = {});

// The service the central view model analyses images with.
class ClipboardImageAnalyzing {
public:
    virtual ~ClipboardImageAnalyzing() = default;

    // Starts the analysis of images (encoded image representations) off the calling thread
    // and returns at once. The future gives the analysis, or rethrows from result() what
    // runImageAnalysis threw. Cancelling the future stops the analysis before its next image
    // (and the recognizer inside the current one). To receive the outcome on a thread of
    // one's own, continue with then(contextObject, [](QFuture<ClipboardImageAnalysis> done)
    // { ... done.result() ... }), which runs on the context's thread for results and errors
    // alike.
    virtual QFuture<ClipboardImageAnalysis> analyzeImages(QList<ClipboardRepresentation> images,
                                                          OCRRecognitionMode mode,
                                                          bool recognizesText) = 0;
};

// The image analyzer of the application: analyses run on a small pool of low-priority worker
// threads, each with an engine that is kept between analyses, because starting a recognizer
// is costly. A recognizer also holds tens of megabytes, so the engines are let go once no
// analysis has run for a while (with an event loop on the thread that made the analyzer); the
// next analysis starts one again. Destroying the analyzer cancels the analyses still waiting
// for a thread and waits for those that are running.
class TesseractClipboardImageAnalyzer : public ClipboardImageAnalyzing {
public:
    static constexpr std::chrono::milliseconds defaultIdleRelease{2000};

    // Tesseract and zxing-cpp engines, two analyses at a time.
    TesseractClipboardImageAnalyzer();
    TesseractClipboardImageAnalyzer(ImageAnalysisEngineFactory makeEngine,
                                 int maximumConcurrentAnalyses,
                                 std::chrono::milliseconds idleRelease = defaultIdleRelease);
    ~TesseractClipboardImageAnalyzer() override;
    TesseractClipboardImageAnalyzer(const TesseractClipboardImageAnalyzer &) = delete;
    TesseractClipboardImageAnalyzer &operator=(const TesseractClipboardImageAnalyzer &) = delete;

    QFuture<ClipboardImageAnalysis> analyzeImages(QList<ClipboardRepresentation> images,
                                                  OCRRecognitionMode mode,
                                                  bool recognizesText) override;

    // Waits until every analysis started has ended (for tests and for shutting down).
    void waitForAnalyses();

private:
    class EnginePool;

    std::shared_ptr<EnginePool> m_engines;
    QThreadPool m_threads;
    // Restarted by each analysis that ends; when it fires, the idle engines go.
    QTimer m_idleRelease;
};

} // namespace pellora
