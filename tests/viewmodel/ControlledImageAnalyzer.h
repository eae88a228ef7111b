#pragma once

#include "model/ClipboardImageAnalysis.h"

#include <QFuture>
#include <QPromise>
#include <exception>
#include <memory>
#include <vector>

namespace pellora::viewmodeltest {

// An image analyzer whose analyses end only when the test says, with the result or error it
// chooses. Every request is kept, with the promise behind the future it returned.
class ControlledImageAnalyzer final : public ClipboardImageAnalyzing {
public:
    struct Request {
        QList<ClipboardRepresentation> images;
        OCRRecognitionMode mode = OCRRecognitionMode::fast;
        bool recognizesText = false;
        std::shared_ptr<QPromise<ClipboardImageAnalysis>> promise;
    };

    QFuture<ClipboardImageAnalysis> analyzeImages(QList<ClipboardRepresentation> images,
                                                  OCRRecognitionMode mode,
                                                  bool recognizesText) override
    {
        auto promise = std::make_shared<QPromise<ClipboardImageAnalysis>>();
        promise->start();
        requests.push_back({std::move(images), mode, recognizesText, promise});
        return promise->future();
    }

    void succeed(std::size_t index, const ClipboardImageAnalysis &analysis)
    {
        requests.at(index).promise->addResult(analysis);
        requests.at(index).promise->finish();
    }

    template <typename ErrorType> void fail(std::size_t index, const ErrorType &error)
    {
        requests.at(index).promise->setException(std::make_exception_ptr(error));
        requests.at(index).promise->finish();
    }

    bool isCancelled(std::size_t index) const
    {
        return requests.at(index).promise->isCanceled();
    }

    std::vector<Request> requests;
};

} // namespace pellora::viewmodeltest
