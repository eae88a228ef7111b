#pragma once

#include "platform/image/ImageDecoding.h"
#include "platform/imageanalysis/ImageAnalysisEngine.h"

#include <QImage>
#include <QString>
#include <memory>

namespace pellora {

// Decodes the first frame of an encoded image, refusing anything over maximumPixelCount
// before a pixel is decoded. Throws ImageAnalysisError (undecodableImage, imageTooLarge).
QImage decodeImageForAnalysis(const QByteArray &encodedImage, qint64 maximumPixelCount);

// Text through Tesseract (English, LSTM): fast reads the image as it is without dictionaries;
// accurate enlarges images of up to 4 megapixels to twice their size and corrects with the
// dictionaries. QR codes through zxing-cpp. Lines the recognizer itself rates as noise (low
// confidence, as on the modules of a QR code) are left out, and QR codes are painted over
// before text is read. Recognizers start on first use and are kept.
class TesseractImageAnalysisEngine : public ImageAnalysisEngine {
public:
    // dataPath: the folder of the language data; empty for Tesseract's own default.
    explicit TesseractImageAnalysisEngine(qint64 maximumPixelCount = maximumDecodedPixelCount,
                                          QString dataPath = {});
    ~TesseractImageAnalysisEngine() override;

    ImageAnalysisResults perform(const QByteArray &encodedImage,
                                 const ImageAnalysisRequests &requests,
                                 const std::function<bool()> &isCancelled = {}) override;

private:
    class Recognizer;

    Recognizer &recognizer(const TextRecognitionRequest &request);

    qint64 m_maximumPixelCount;
    QString m_dataPath;
    // Without and with the dictionaries (the level changes only the image it is given).
    std::unique_ptr<Recognizer> m_recognizers[2];
};

} // namespace pellora
