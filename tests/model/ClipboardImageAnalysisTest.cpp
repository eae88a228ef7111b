#include "model/ClipboardImageAnalysis.h"
#include "model/ClipboardDataError.h"
#include "platform/imageanalysis/InMemoryImageAnalysisEngine.h"
#include "platform/imageanalysis/RenderedImages.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace pellora;

namespace {

const QString png = u"public.png"_qs;

ClipboardRepresentation image(const QByteArray &bytes)
{
    return ClipboardRepresentation(png, bytes);
}

ImageAnalysisResults lines(const QStringList &texts, const QList<std::optional<QString>> &qr = {})
{
    ImageAnalysisResults results;
    for (const QString &text : texts)
        results.text.push_back(RecognizedTextObservation{{text, u"(second choice)"_qs}});
    for (const std::optional<QString> &payload : qr)
        results.barcodes.push_back(BarcodeObservation{payload});
    return results;
}

template <typename ErrorType> ErrorType errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const ErrorType &error) {
        return error;
    }
    throw std::runtime_error("the expected error was not thrown");
}

class ClipboardImageAnalysisTest : public ::testing::Test {
protected:
    ClipboardImageAnalysis run(const QList<ClipboardRepresentation> &images,
                               OCRRecognitionMode mode = OCRRecognitionMode::accurate,
                               bool recognizesText = true)
    {
        return runImageAnalysis(images, mode, recognizesText, engine);
    }

    InMemoryImageAnalysisEngine engine;
};

} // namespace

TEST_F(ClipboardImageAnalysisTest, ModesAndTheirRequests)
{
    EXPECT_EQ(rawValue(OCRRecognitionMode::fast), u"fast");
    EXPECT_EQ(rawValue(OCRRecognitionMode::accurate), u"accurate");
    EXPECT_EQ(ocrRecognitionModeFromRawValue(u"accurate"), OCRRecognitionMode::accurate);
    EXPECT_EQ(ocrRecognitionModeFromRawValue(u"Accurate"), std::nullopt);
    EXPECT_EQ(ocrRecognitionModeFromJson(toJson(OCRRecognitionMode::fast)),
              OCRRecognitionMode::fast);
    EXPECT_THROW(ocrRecognitionModeFromJson(json::Value("Fast")), json::JsonDecodingError);
    EXPECT_EQ(allOCRRecognitionModes.front(), OCRRecognitionMode::fast);

    engine.setResults("a", lines({u"A"_qs}));
    run({image("a")}, OCRRecognitionMode::fast);
    run({image("a")}, OCRRecognitionMode::accurate);
    run({image("a")}, OCRRecognitionMode::accurate, false);
    const auto performed = engine.performedRequests();
    ASSERT_EQ(performed.size(), 3u);
    EXPECT_EQ(
        performed[0].requests,
        (ImageAnalysisRequests{TextRecognitionRequest{TextRecognitionLevel::fast, false}, true}));
    EXPECT_EQ(performed[1].requests,
              (ImageAnalysisRequests{TextRecognitionRequest{TextRecognitionLevel::accurate, true},
                                     true}));
    EXPECT_EQ(performed[2].requests, (ImageAnalysisRequests{std::nullopt, true}));
}

TEST_F(ClipboardImageAnalysisTest, TextOfAllImagesIsJoinedByLineAndTrimmed)
{
    engine.setResults("a", lines({u"A"_qs}));
    engine.setResults("b", lines({u"B"_qs}));
    engine.setResults("two lines", lines({u"  first"_qs, u"second  "_qs}));
    ImageAnalysisResults noCandidates;
    noCandidates.text = {RecognizedTextObservation{}, RecognizedTextObservation{}};
    engine.setResults("no candidates", noCandidates);
    engine.setResults("blank", lines({u"  "_qs, u"\n"_qs}));

    EXPECT_EQ(run({image("a"), image("no candidates"), image("b")}).recognizedText, u"A\nB");
    EXPECT_EQ(run({image("two lines"), image("a")}).recognizedText, u"first\nsecond  \nA");
    EXPECT_EQ(run({image("blank")}).recognizedText, std::nullopt);
    EXPECT_EQ(run({image("no candidates"), image("unknown")}), ClipboardImageAnalysis{});
    EXPECT_EQ(run({image("a")}, OCRRecognitionMode::accurate, false).recognizedText, std::nullopt);
}

TEST_F(ClipboardImageAnalysisTest, QrPayloadsStandOnceInOrderOfFirstAppearance)
{
    engine.setResults("one", lines({}, {u"x"_qs, std::nullopt, u"X"_qs, u"x"_qs}));
    engine.setResults("two", lines({}, {u""_qs, u"y"_qs, u"X"_qs}));
    const ClipboardImageAnalysis analysis = run({image("one"), image("two")});
    EXPECT_EQ(analysis.qrPayloads, (QStringList{u"x"_qs, u"X"_qs, u""_qs, u"y"_qs}));
    EXPECT_EQ(analysis.recognizedText, std::nullopt);
    EXPECT_EQ(run({image("one")}, OCRRecognitionMode::fast, false).qrPayloads,
              (QStringList{u"x"_qs, u"X"_qs}));
}

TEST_F(ClipboardImageAnalysisTest, OneFailingImageFailsTheWholeAnalysis)
{
    engine.setResults("a", lines({u"A"_qs}, {u"qr"_qs}));
    const ClipboardRepresentation missing(png, 3, QString(64, u'0'), std::nullopt,
                                          QUrl::fromLocalFile(u"/nonexistent/blob.png"_qs));
    const auto dataError = errorOf<ClipboardDataError>([&] { run({image("a"), missing}); });
    EXPECT_EQ(dataError.errorCase(), ClipboardDataError::Case::cannotRead);
    const ClipboardRepresentation nowhere(png, 3, QString(64, u'0'), std::nullopt, std::nullopt);
    EXPECT_EQ(errorOf<ClipboardDataError>([&] { run({nowhere}); }),
              ClipboardDataError::missingBackingFile(png));

    engine.setFailure("not an image", ImageAnalysisError::undecodableImage());
    EXPECT_EQ(errorOf<ImageAnalysisError>([&] {
                  run({image("a"), image("not an image")});
              }),
              ImageAnalysisError::undecodableImage());
}

TEST_F(ClipboardImageAnalysisTest, CancellationIsCheckedBeforeEachImage)
{
    int performed = 0;
    bool cancelled = false;
    engine.setOnPerform([&](const QByteArray &) { cancelled = ++performed == 2; });
    const auto error = errorOf<ImageAnalysisCancelledError>([&] {
        runImageAnalysis({image("1"), image("2"), image("3")}, OCRRecognitionMode::fast, true,
                         engine, [&] { return cancelled; });
    });
    EXPECT_EQ(error.errorDescription(), u"The image analysis was cancelled.");
    EXPECT_EQ(performed, 2);
}

// The analyzer itself: off the calling thread, with engines kept, cancellable.
class TesseractClipboardImageAnalyzerTest : public ::testing::Test {
protected:
    InMemoryImageAnalysisEngine script;
};

TEST_F(TesseractClipboardImageAnalyzerTest, AnalysesOffTheMainThreadAndPostsTheResultBack)
{
    QThread *performingThread = nullptr;
    script.setOnPerform([&](const QByteArray &) { performingThread = QThread::currentThread(); });
    script.setResults("a", lines({u"Hello"_qs}, {u"qr"_qs}));
    TesseractClipboardImageAnalyzer analyzer(script.factory(), 2);

    QObject receiver;
    std::optional<ClipboardImageAnalysis> received;
    QThread *receivingThread = nullptr;
    analyzer.analyzeImages({image("a")}, OCRRecognitionMode::accurate, true)
        .then(&receiver, [&](const ClipboardImageAnalysis &analysis) {
            received = analysis;
            receivingThread = QThread::currentThread();
        });
    ASSERT_TRUE(test::processEventsUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received, (ClipboardImageAnalysis{u"Hello"_qs, {u"qr"_qs}}));
    EXPECT_EQ(receivingThread, QCoreApplication::instance()->thread());
    EXPECT_NE(performingThread, QCoreApplication::instance()->thread());

    // The engine is kept for the next analysis.
    EXPECT_EQ(analyzer.analyzeImages({image("a")}, OCRRecognitionMode::fast, true).result(),
              (ClipboardImageAnalysis{u"Hello"_qs, {u"qr"_qs}}));
    EXPECT_EQ(script.enginesMade(), 1);
}

TEST_F(TesseractClipboardImageAnalyzerTest, EmptyImageListTouchesNoEngine)
{
    TesseractClipboardImageAnalyzer analyzer(script.factory(), 1);
    QFuture<ClipboardImageAnalysis> future =
        analyzer.analyzeImages({}, OCRRecognitionMode::fast, true);
    EXPECT_EQ(future.result(), ClipboardImageAnalysis{});
    EXPECT_EQ(script.enginesMade(), 0);
    EXPECT_TRUE(script.performedRequests().empty());
}

TEST_F(TesseractClipboardImageAnalyzerTest, FailuresComeBackThroughTheFuture)
{
    script.setFailure("bad", ImageAnalysisError::imageTooLarge(9000, 9000));
    TesseractClipboardImageAnalyzer analyzer(script.factory(), 1);
    QFuture<ClipboardImageAnalysis> future =
        analyzer.analyzeImages({image("bad")}, OCRRecognitionMode::fast, true);
    EXPECT_EQ(errorOf<ImageAnalysisError>([&] { future.waitForFinished(); }),
              ImageAnalysisError::imageTooLarge(9000, 9000));
    // As the view model receives it, on its own thread: a continuation that takes the
    // finished future and reads its result or its error.
    QObject receiver;
    std::optional<QString> failure;
    analyzer.analyzeImages({image("bad")}, OCRRecognitionMode::fast, true)
        .then(&receiver, [&](QFuture<ClipboardImageAnalysis> finished) {
            try {
                finished.result();
            } catch (const Error &error) {
                failure = error.errorDescription();
            }
        });
    ASSERT_TRUE(test::processEventsUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure, u"The image is too large to analyze (9000 × 9000 pixels).");
    // The engine survives a failed analysis.
    EXPECT_NO_THROW(
        analyzer.analyzeImages({image("a")}, OCRRecognitionMode::fast, true).waitForFinished());
    EXPECT_EQ(script.enginesMade(), 1);
}

TEST_F(TesseractClipboardImageAnalyzerTest, CancellingStopsBeforeTheNextImage)
{
    QSemaphore started;
    QSemaphore release;
    script.setOnPerform([&](const QByteArray &bytes) {
        if (bytes == "first") {
            started.release();
            release.acquire();
        }
    });
    TesseractClipboardImageAnalyzer analyzer(script.factory(), 1);
    QFuture<ClipboardImageAnalysis> running = analyzer.analyzeImages(
        {image("first"), image("second")}, OCRRecognitionMode::accurate, true);
    started.acquire();
    // Waiting behind the running one on the single worker.
    QFuture<ClipboardImageAnalysis> queued =
        analyzer.analyzeImages({image("queued")}, OCRRecognitionMode::accurate, true);
    running.cancel();
    queued.cancel();
    release.release();
    analyzer.waitForAnalyses();

    EXPECT_TRUE(running.isCanceled());
    EXPECT_TRUE(queued.isCanceled());
    EXPECT_EQ(running.resultCount(), 0);
    const auto performed = script.performedRequests();
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].image, "first");
}

// An engine that counts the engines alive, to see the analyzer let them go.
class CountedEngine final : public ImageAnalysisEngine {
public:
    CountedEngine(std::unique_ptr<ImageAnalysisEngine> engine, std::atomic<int> &alive)
        : m_engine(std::move(engine))
        , m_alive(alive)
    {
        ++m_alive;
    }
    ~CountedEngine() override { --m_alive; }

    ImageAnalysisResults perform(const QByteArray &encodedImage,
                                 const ImageAnalysisRequests &requests,
                                 const std::function<bool()> &isCancelled) override
    {
        return m_engine->perform(encodedImage, requests, isCancelled);
    }

private:
    std::unique_ptr<ImageAnalysisEngine> m_engine;
    std::atomic<int> &m_alive;
};

TEST_F(TesseractClipboardImageAnalyzerTest, LetsTheEnginesGoOnceIdleAndStartsOneWhenNeeded)
{
    std::atomic<int> alive = 0;
    script.setResults("a", lines({u"Hello"_qs}));
    TesseractClipboardImageAnalyzer analyzer(
        [&, makeEngine = script.factory()] {
            return std::make_unique<CountedEngine>(makeEngine(), alive);
        },
        1, std::chrono::milliseconds(20));

    EXPECT_EQ(analyzer.analyzeImages({image("a")}, OCRRecognitionMode::fast, true).result(),
              (ClipboardImageAnalysis{u"Hello"_qs, {}}));
    EXPECT_EQ(alive, 1);
    ASSERT_TRUE(test::processEventsUntil([&] { return alive == 0; }));

    EXPECT_EQ(analyzer.analyzeImages({image("a")}, OCRRecognitionMode::fast, true).result(),
              (ClipboardImageAnalysis{u"Hello"_qs, {}}));
    EXPECT_EQ(script.enginesMade(), 2);
}

TEST(TesseractClipboardImageAnalyzerRealEngineTest, ReadsTextAndQRCodesOfCopiedImages)
{
    using namespace pellora::test;
    TesseractClipboardImageAnalyzer analyzer;
    const QList<ClipboardRepresentation> images = {
        image(pngBytes(textImage({u"Meeting at 10:30"_qs, u"Room 4B"_qs}, 20))),
        image(pngBytes(sideBySide({qrImage(u"https://example.com/room/4b"_qs),
                                   textImage({u"Scan for the agenda"_qs}, 20)}))),
        image(pngBytes(qrImage(u"https://example.com/room/4b"_qs))),
    };
    for (const OCRRecognitionMode mode : allOCRRecognitionModes) {
        EXPECT_EQ(analyzer.analyzeImages(images, mode, true).result(),
                  (ClipboardImageAnalysis{u"Meeting at 10:30\nRoom 4B\nScan for the agenda"_qs,
                                          {u"https://example.com/room/4b"_qs}}))
            << rawValue(mode).toStdString();
    }
}
