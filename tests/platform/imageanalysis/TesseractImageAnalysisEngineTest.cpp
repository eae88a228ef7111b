#include "platform/imageanalysis/tesseract/TesseractImageAnalysisEngine.h"
#include "platform/imageanalysis/InMemoryImageAnalysisEngine.h"
#include "platform/imageanalysis/RenderedImages.h"
#include "platform/imageanalysis/TesseractEngineFromModule.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace pellora;
using namespace pellora::test;

namespace {

const ImageAnalysisRequests fastText{TextRecognitionRequest{TextRecognitionLevel::fast, false},
                                     true};
const ImageAnalysisRequests accurateText{
    TextRecognitionRequest{TextRecognitionLevel::accurate, true}, true};
const ImageAnalysisRequests qrOnly{std::nullopt, true};

QStringList bestLines(const ImageAnalysisResults &results)
{
    QStringList lines;
    for (const RecognizedTextObservation &observation : results.text) {
        if (!observation.candidates.isEmpty())
            lines.append(observation.candidates.first());
    }
    return lines;
}

QList<std::optional<QString>> payloads(const ImageAnalysisResults &results)
{
    QList<std::optional<QString>> found;
    for (const BarcodeObservation &barcode : results.barcodes)
        found.append(barcode.payload);
    return found;
}

quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims width × height pixels.
QByteArray pngClaimingSize(quint32 width, quint32 height)
{
    QByteArray png = pngBytes(textImage({u"x"_qs}, 10));
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(crc32(QByteArrayView(png).sliced(12, 17)), png.data() + 29);
    return png;
}

class TesseractImageAnalysisEngineTest : public ::testing::Test {
protected:
    // One engine for the whole suite: starting the recognizers is the slow part.
    static TesseractImageAnalysisEngine &engine()
    {
        static TesseractImageAnalysisEngine shared;
        return shared;
    }
};

} // namespace

TEST_F(TesseractImageAnalysisEngineTest, ReadsRenderedTextLineByLineAtBothLevels)
{
    const QStringList lines = {u"The quick brown fox jumps over"_qs, u"the lazy dog 1234567890"_qs,
                               u"Pellora keeps your clipboard."_qs};
    const QByteArray image = pngBytes(textImage(lines, 24));
    EXPECT_EQ(bestLines(engine().perform(image, fastText)), lines);
    EXPECT_EQ(bestLines(engine().perform(image, accurateText)), lines);
}

TEST_F(TesseractImageAnalysisEngineTest, AccurateLevelReadsSmallScreenText)
{
    const QStringList lines = {u"Invoice 2041 is due on Friday"_qs,
                               u"Contact billing@example.com"_qs};
    EXPECT_EQ(bestLines(engine().perform(pngBytes(textImage(lines, 12)), accurateText)), lines);
}

TEST_F(TesseractImageAnalysisEngineTest, ReadsLightTextOnDarkAndDarkTextOnTransparent)
{
    const QStringList lines = {u"Dark mode screenshot"_qs};
    EXPECT_EQ(bestLines(engine().perform(
                  pngBytes(textImage(lines, 24, QColor(30, 30, 30), QColor(230, 230, 230))),
                  accurateText)),
              lines);
    EXPECT_EQ(
        bestLines(engine().perform(pngBytes(textImage(lines, 24, Qt::transparent)), accurateText)),
        lines);
}

TEST_F(TesseractImageAnalysisEngineTest, DecodesQRCodesAndReadsNoTextIntoThem)
{
    const QString payload = u"https://example.com/menu?table=12"_qs;
    const ImageAnalysisResults results = engine().perform(pngBytes(qrImage(payload)), accurateText);
    EXPECT_EQ(payloads(results), QList<std::optional<QString>>{payload});
    EXPECT_TRUE(bestLines(results).isEmpty()) << bestLines(results).join(u'|').toStdString();

    const QImage twoCodes = sideBySide({qrImage(u"first"_qs), qrImage(u"SECOND ünïcode"_qs)});
    QList<std::optional<QString>> found = payloads(engine().perform(pngBytes(twoCodes), qrOnly));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<std::optional<QString>>{u"SECOND ünïcode"_qs, u"first"_qs}));
}

TEST_F(TesseractImageAnalysisEngineTest, PerformsOnlyWhatIsRequested)
{
    const QImage both = sideBySide({textImage({u"Scan to order"_qs}, 24), qrImage(u"menu"_qs)});
    const QByteArray image = pngBytes(both);
    const ImageAnalysisResults qr = engine().perform(image, qrOnly);
    EXPECT_TRUE(qr.text.empty());
    EXPECT_EQ(payloads(qr), QList<std::optional<QString>>{u"menu"_qs});
    const ImageAnalysisResults text =
        engine().perform(image, {TextRecognitionRequest{TextRecognitionLevel::fast, false}, false});
    EXPECT_EQ(bestLines(text), QStringList{u"Scan to order"_qs});
    EXPECT_TRUE(text.barcodes.empty());
}

TEST_F(TesseractImageAnalysisEngineTest, BlankAndDegenerateImagesHaveNothing)
{
    for (const QSize size : {QSize(400, 300), QSize(1, 1), QSize(3000, 2), QSize(2, 3000)}) {
        QImage blank(size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(engine().perform(pngBytes(blank), accurateText), ImageAnalysisResults{})
            << size.width() << "x" << size.height();
    }
}

TEST_F(TesseractImageAnalysisEngineTest, RefusesBytesThatAreNoImage)
{
    QByteArray truncated = pngBytes(textImage({u"cut short"_qs}, 24));
    truncated.truncate(truncated.size() / 2);
    for (const QByteArray &bytes : {QByteArray(), QByteArray("plain text, not an image"),
                                    QByteArray(4096, '\xff'), truncated}) {
        try {
            engine().perform(bytes, accurateText);
            ADD_FAILURE() << "no error for " << bytes.left(16).toHex().toStdString();
        } catch (const ImageAnalysisError &error) {
            EXPECT_EQ(error, ImageAnalysisError::undecodableImage());
            EXPECT_EQ(error.errorDescription(), u"The image could not be read.");
        }
    }
}

TEST_F(TesseractImageAnalysisEngineTest, RefusesOversizedImagesBeforeDecoding)
{
    try {
        engine().perform(pngClaimingSize(20000, 30000), accurateText);
        ADD_FAILURE() << "an image of 600 megapixels was decoded";
    } catch (const ImageAnalysisError &error) {
        EXPECT_EQ(error, ImageAnalysisError::imageTooLarge(20000, 30000));
        EXPECT_EQ(error.errorDescription(),
                  u"The image is too large to analyze (20000 × 30000 pixels).");
    }
    TesseractImageAnalysisEngine small(100 * 100);
    EXPECT_THROW(small.perform(pngBytes(QImage(101, 100, QImage::Format_RGB32)), qrOnly),
                 ImageAnalysisError);
    EXPECT_NO_THROW(small.perform(pngBytes(QImage(100, 100, QImage::Format_RGB32)), qrOnly));
}

TEST_F(TesseractImageAnalysisEngineTest, CancellationStopsRecognition)
{
    const QByteArray image = pngBytes(textImage({u"Never read"_qs}, 24));
    int checks = 0;
    const ImageAnalysisResults results = engine().perform(image, accurateText, [&] {
        ++checks;
        return true;
    });
    EXPECT_GT(checks, 0);
    EXPECT_TRUE(bestLines(results).isEmpty());
}

TEST_F(TesseractImageAnalysisEngineTest, MissingLanguageDataIsReported)
{
    TesseractImageAnalysisEngine broken(maximumDecodedPixelCount, u"/nonexistent"_qs);
    try {
        broken.perform(pngBytes(textImage({u"x"_qs}, 24)), fastText);
        ADD_FAILURE() << "no error";
    } catch (const ImageAnalysisError &error) {
        EXPECT_EQ(error.errorCase(), ImageAnalysisError::Case::engineUnavailable);
        EXPECT_EQ(error.errorDescription(), u"Text recognition is not available: the English "
                                            "language data could not be loaded.");
    }
}

TEST(InMemoryImageAnalysisEngineTest, AnswersItsScriptAndRecordsRequests)
{
    InMemoryImageAnalysisEngine script;
    const ImageAnalysisResults results{{RecognizedTextObservation{{u"a"_qs}}},
                                       {BarcodeObservation{u"qr"_qs}}};
    script.setResults("one", results);
    script.setFailure("bad", ImageAnalysisError::undecodableImage());
    const std::unique_ptr<ImageAnalysisEngine> engine = script.factory()();
    EXPECT_EQ(engine->perform("one", accurateText), results);
    EXPECT_EQ(engine->perform("one", qrOnly).text.size(), 0u);
    EXPECT_EQ(engine->perform("unknown", accurateText), ImageAnalysisResults{});
    EXPECT_THROW(engine->perform("bad", accurateText), ImageAnalysisError);
    EXPECT_EQ(script.enginesMade(), 1);
    ASSERT_EQ(script.performedRequests().size(), 4u);
    EXPECT_EQ(script.performedRequests()[1].requests, qrOnly);
}

// The engine the program uses comes from a module loaded on first use: it reads what the
// engine linked in reads, and its errors are caught by their type on this side.
TEST(TesseractEngineFromModuleTest, ModuleEnginesReadImagesAndThrowTheProgramsErrors)
{
    const std::unique_ptr<ImageAnalysisEngine> engine = makeTesseractEngineFromModule();
    ASSERT_NE(engine, nullptr);
    const QString payload = u"https://example.com/module"_qs;
    EXPECT_EQ(payloads(engine->perform(pngBytes(qrImage(payload)), qrOnly)),
              QList<std::optional<QString>>{payload});
    try {
        engine->perform("no image", qrOnly);
        ADD_FAILURE() << "bytes that are no image were read";
    } catch (const ImageAnalysisError &error) {
        EXPECT_EQ(error, ImageAnalysisError::undecodableImage());
    }
}
