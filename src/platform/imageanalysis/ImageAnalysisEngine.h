#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellora {

// How hard the text recognizer works: fast reads the image as it is; accurate spends more
// time (enlarging small images) for fewer mistakes.
enum class TextRecognitionLevel { fast, accurate };

struct TextRecognitionRequest {
    TextRecognitionLevel level = TextRecognitionLevel::accurate;
    // Whether recognized words are corrected against the language's dictionary.
    bool usesLanguageCorrection = true;

    friend bool operator==(const TextRecognitionRequest &,
                           const TextRecognitionRequest &) = default;
};

// What to look for in one image: text (when a request is given) and QR codes, which are the
// only kind of barcode ever looked for.
struct ImageAnalysisRequests {
    std::optional<TextRecognitionRequest> text;
    bool detectsQRCodes = true;

    friend bool operator==(const ImageAnalysisRequests &, const ImageAnalysisRequests &) = default;
};

// One line of recognized text, with its candidate readings, best first (possibly none).
struct RecognizedTextObservation {
    QStringList candidates;

    friend bool operator==(const RecognizedTextObservation &,
                           const RecognizedTextObservation &) = default;
};

// One QR code found; its payload is absent when the code holds no text (binary content).
struct BarcodeObservation {
    std::optional<QString> payload;

    friend bool operator==(const BarcodeObservation &, const BarcodeObservation &) = default;
};

struct ImageAnalysisResults {
    // In reading order; empty when text was not requested.
    std::vector<RecognizedTextObservation> text;
    std::vector<BarcodeObservation> barcodes;

    friend bool operator==(const ImageAnalysisResults &, const ImageAnalysisResults &) = default;
};

// An image the engine could not analyse.
class ImageAnalysisError : public Error {
public:
    enum class Case { undecodableImage, imageTooLarge, engineUnavailable };

    // The bytes make no image in any format the system reads.
    static ImageAnalysisError undecodableImage();
    // The image has more pixels than the engine agrees to decode.
    static ImageAnalysisError imageTooLarge(qint64 width, qint64 height);
    // The recognizer could not start (for instance, its language data is missing).
    static ImageAnalysisError engineUnavailable(QString reason);

    Case errorCase() const { return m_case; }
    qint64 width() const { return m_width; }
    qint64 height() const { return m_height; }
    const QString &reason() const { return m_reason; }

    // "The image could not be read.", "The image is too large to analyze (W × H pixels).",
    // "Text recognition is not available: <reason>"
    QString errorDescription() const override;

    friend bool operator==(const ImageAnalysisError &, const ImageAnalysisError &) = default;

private:
    explicit ImageAnalysisError(Case errorCase)
        : m_case(errorCase)
    {
    }

    Case m_case;
    qint64 m_width = 0;
    qint64 m_height = 0;
    QString m_reason;
};

// Reads text and QR codes in encoded images, one image at a time. An engine is not
// thread-safe: use one per thread (they are costly to start, so keep them).
class ImageAnalysisEngine {
public:
    virtual ~ImageAnalysisEngine() = default;

    // Performs the requests on one encoded image (PNG, JPEG, TIFF, GIF, WebP...). isCancelled,
    // when given, is polled during long recognition; once it returns true the engine may stop
    // early and return what it has. Throws ImageAnalysisError.
    virtual ImageAnalysisResults perform(const QByteArray &encodedImage,
                                         const ImageAnalysisRequests &requests,
                                         const std::function<bool()> &isCancelled = {}) = 0;
};

using ImageAnalysisEngineFactory = std::function<std::unique_ptr<ImageAnalysisEngine>()>;

} // namespace pellora
