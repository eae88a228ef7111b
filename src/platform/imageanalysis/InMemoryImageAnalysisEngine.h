#pragma once

#include "platform/imageanalysis/ImageAnalysisEngine.h"

#include <QHash>
#include <QMutex>
#include <memory>

namespace pellora {

// An engine for tests: the results for each image's bytes are scripted, failures too, and
// every request performed is recorded. Engines made by factory() share the script and the
// record, so a test can hand the factory to code that starts one engine per thread.
class InMemoryImageAnalysisEngine : public ImageAnalysisEngine {
public:
    struct PerformedRequest {
        QByteArray image;
        ImageAnalysisRequests requests;
    };

    InMemoryImageAnalysisEngine();

    // What perform answers for these bytes; unscripted bytes give empty results. Text
    // observations are answered only when text was requested, barcodes only when QR codes
    // were.
    void setResults(const QByteArray &image, ImageAnalysisResults results);
    void setFailure(const QByteArray &image, ImageAnalysisError error);
    // Called at the start of each perform, on the performing thread, with the image's bytes.
    void setOnPerform(std::function<void(const QByteArray &)> onPerform);

    std::vector<PerformedRequest> performedRequests() const;
    // How many engines the factory has made.
    int enginesMade() const;

    ImageAnalysisEngineFactory factory() const;

    ImageAnalysisResults perform(const QByteArray &encodedImage,
                                 const ImageAnalysisRequests &requests,
                                 const std::function<bool()> &isCancelled = {}) override;

private:
    struct Script;
    explicit InMemoryImageAnalysisEngine(std::shared_ptr<Script> script);

    std::shared_ptr<Script> m_script;
};

} // namespace pellora
