#define ZX_USE_UTF8

#include "platform/imageanalysis/tesseract/TesseractImageAnalysisEngine.h"

#include <QPainter>
#include <QPolygonF>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <ZXing/ReadBarcode.h>
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace pellora {

namespace {

// Lines rated below this (0-100) are noise: the recognizer reads a few letters into any
// texture, and real text, even small or blurred, rates far higher.
constexpr float minimumLineConfidence = 45.0f;
// Accurate recognition enlarges images up to this size twice, which makes small screen text
// read without mistakes.
constexpr qint64 maximumPixelsToEnlarge = 4'000'000;
constexpr int screenResolution = 144;

// Tesseract's LSTM uses OpenMP teams of its own in every recognizer; with several analyses at
// once those teams oversubscribe the processor and recognition gets many times slower. One
// thread per recognizer, with analyses run in parallel by the caller, is much faster.
void limitRecognizerThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { omp_set_max_active_levels(0); });
}

// On white, so transparent screenshots of dark text keep their text, and in shades of grey.
QImage greyscaleOnWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    painter.end();
    return flattened.convertToFormat(QImage::Format_Grayscale8);
}

struct FoundQRCode {
    BarcodeObservation observation;
    QPolygonF outline;
};

std::vector<FoundQRCode> readQRCodes(const QImage &grey)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
    std::vector<FoundQRCode> codes;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        FoundQRCode code;
        if (result.contentType() != ZXing::ContentType::Binary)
            code.observation.payload = QString::fromStdString(result.text());
        for (const ZXing::PointI &corner : result.position())
            code.outline.append(QPointF(corner.x, corner.y));
        codes.push_back(code);
    }
    return codes;
}

// The image with its QR codes painted over: the recognizer would otherwise read letters into
// their modules, and its page layout takes a large code for a picture that swallows the text
// beside it.
QImage withoutQRCodes(const QImage &grey, const std::vector<FoundQRCode> &codes)
{
    if (codes.empty())
        return grey;
    QImage cleaned = grey;
    QPainter painter(&cleaned);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const FoundQRCode &code : codes) {
        // A little beyond the corners zxing reports, so the outermost modules go too.
        const QPointF centre = code.outline.boundingRect().center();
        QPolygonF enlarged;
        for (const QPointF &corner : code.outline)
            enlarged.append(centre + (corner - centre) * 1.15);
        painter.drawPolygon(enlarged);
    }
    return cleaned;
}

bool callCancellationCheck(void *isCancelled, int)
{
    return (*static_cast<const std::function<bool()> *>(isCancelled))();
}

} // namespace

QImage decodeImageForAnalysis(const QByteArray &encodedImage, qint64 maximumPixelCount)
{
    // Photos stored sideways read upright.
    DecodedImage decoded = decodeBoundedImage(
        encodedImage, {.maximumPixels = maximumPixelCount, .appliesOrientation = true});
    switch (decoded.failure) {
    case DecodedImage::Failure::none:
        return std::move(decoded.image);
    case DecodedImage::Failure::tooLarge:
        throw ImageAnalysisError::imageTooLarge(decoded.refusedSize.width(),
                                                decoded.refusedSize.height());
    case DecodedImage::Failure::undecodable:
        break;
    }
    throw ImageAnalysisError::undecodableImage();
}

class TesseractImageAnalysisEngine::Recognizer {
public:
    Recognizer(const QString &dataPath, bool usesDictionaries)
    {
        limitRecognizerThreads();
        static const std::vector<std::string> dictionaryVariables = {
            "load_system_dawg", "load_freq_dawg",    "load_punc_dawg",
            "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
        const std::vector<std::string> off(dictionaryVariables.size(), "0");
        const std::string path = dataPath.toStdString();
        const int failed =
            m_api.Init(path.empty() ? nullptr : path.c_str(), "eng", tesseract::OEM_LSTM_ONLY,
                       nullptr, 0, usesDictionaries ? nullptr : &dictionaryVariables,
                       usesDictionaries ? nullptr : &off, false);
        if (failed)
            throw ImageAnalysisError::engineUnavailable(
                u"the English language data could not be loaded."_qs);
        m_api.SetVariable("debug_file", "/dev/null");
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
    }

    ~Recognizer() { m_api.End(); }

    std::vector<RecognizedTextObservation> recognize(const QImage &grey, int resolution,
                                                     const std::function<bool()> &isCancelled)
    {
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                       static_cast<int>(grey.bytesPerLine()));
        m_api.SetSourceResolution(resolution);
        tesseract::ETEXT_DESC monitor;
        if (isCancelled) {
            monitor.cancel = &callCancellationCheck;
            monitor.cancel_this = const_cast<std::function<bool()> *>(&isCancelled);
        }
        std::vector<RecognizedTextObservation> observations;
        if (m_api.Recognize(&monitor) == 0)
            observations = lines();
        m_api.Clear();
        return observations;
    }

private:
    std::vector<RecognizedTextObservation> lines()
    {
        std::vector<RecognizedTextObservation> observations;
        std::unique_ptr<tesseract::ResultIterator> line(m_api.GetIterator());
        if (!line)
            return observations;
        do {
            if (line->Empty(tesseract::RIL_TEXTLINE))
                continue;
            std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
            const QString candidate = text ? QString::fromUtf8(text.get()).trimmed() : QString();
            RecognizedTextObservation observation;
            if (!candidate.isEmpty() &&
                line->Confidence(tesseract::RIL_TEXTLINE) >= minimumLineConfidence)
                observation.candidates.append(candidate);
            observations.push_back(observation);
        } while (line->Next(tesseract::RIL_TEXTLINE));
        return observations;
    }

    tesseract::TessBaseAPI m_api;
};

TesseractImageAnalysisEngine::TesseractImageAnalysisEngine(qint64 maximumPixelCount,
                                                           QString dataPath)
    : m_maximumPixelCount(maximumPixelCount)
    , m_dataPath(std::move(dataPath))
{
}

TesseractImageAnalysisEngine::~TesseractImageAnalysisEngine() = default;

TesseractImageAnalysisEngine::Recognizer &
TesseractImageAnalysisEngine::recognizer(const TextRecognitionRequest &request)
{
    std::unique_ptr<Recognizer> &slot = m_recognizers[request.usesLanguageCorrection];
    if (!slot)
        slot = std::make_unique<Recognizer>(m_dataPath, request.usesLanguageCorrection);
    return *slot;
}

ImageAnalysisResults TesseractImageAnalysisEngine::perform(const QByteArray &encodedImage,
                                                           const ImageAnalysisRequests &requests,
                                                           const std::function<bool()> &isCancelled)
{
    const QImage grey = greyscaleOnWhite(decodeImageForAnalysis(encodedImage, m_maximumPixelCount));
    if (!requests.text && !requests.detectsQRCodes)
        return {};
    const std::vector<FoundQRCode> codes = readQRCodes(grey);
    ImageAnalysisResults results;
    if (requests.detectsQRCodes) {
        for (const FoundQRCode &code : codes)
            results.barcodes.push_back(code.observation);
    }
    if (requests.text) {
        const QImage text = withoutQRCodes(grey, codes);
        const bool enlarges = requests.text->level == TextRecognitionLevel::accurate &&
                              qint64(text.width()) * text.height() <= maximumPixelsToEnlarge;
        const QImage input =
            enlarges ? text.scaled(text.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     : text;
        results.text =
            recognizer(*requests.text)
                .recognize(input, enlarges ? 2 * screenResolution : screenResolution, isCancelled);
    }
    return results;
}

} // namespace pellora
