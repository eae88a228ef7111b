#include "platform/imageanalysis/InMemoryImageAnalysisEngine.h"

#include <QMutexLocker>

namespace pellora {

struct InMemoryImageAnalysisEngine::Script {
    mutable QMutex mutex;
    QHash<QByteArray, ImageAnalysisResults> results;
    QHash<QByteArray, ImageAnalysisError> failures;
    std::function<void(const QByteArray &)> onPerform;
    std::vector<PerformedRequest> performed;
    int enginesMade = 0;
};

InMemoryImageAnalysisEngine::InMemoryImageAnalysisEngine()
    : m_script(std::make_shared<Script>())
{
}

InMemoryImageAnalysisEngine::InMemoryImageAnalysisEngine(std::shared_ptr<Script> script)
    : m_script(std::move(script))
{
}

void InMemoryImageAnalysisEngine::setResults(const QByteArray &image, ImageAnalysisResults results)
{
    QMutexLocker lock(&m_script->mutex);
    m_script->results.insert(image, std::move(results));
}

void InMemoryImageAnalysisEngine::setFailure(const QByteArray &image, ImageAnalysisError error)
{
    QMutexLocker lock(&m_script->mutex);
    m_script->failures.insert(image, std::move(error));
}

void InMemoryImageAnalysisEngine::setOnPerform(std::function<void(const QByteArray &)> onPerform)
{
    QMutexLocker lock(&m_script->mutex);
    m_script->onPerform = std::move(onPerform);
}

std::vector<InMemoryImageAnalysisEngine::PerformedRequest>
InMemoryImageAnalysisEngine::performedRequests() const
{
    QMutexLocker lock(&m_script->mutex);
    return m_script->performed;
}

int InMemoryImageAnalysisEngine::enginesMade() const
{
    QMutexLocker lock(&m_script->mutex);
    return m_script->enginesMade;
}

ImageAnalysisEngineFactory InMemoryImageAnalysisEngine::factory() const
{
    return [script = m_script]() -> std::unique_ptr<ImageAnalysisEngine> {
        {
            QMutexLocker lock(&script->mutex);
            ++script->enginesMade;
        }
        return std::unique_ptr<ImageAnalysisEngine>(new InMemoryImageAnalysisEngine(script));
    };
}

ImageAnalysisResults InMemoryImageAnalysisEngine::perform(const QByteArray &encodedImage,
                                                          const ImageAnalysisRequests &requests,
                                                          const std::function<bool()> &)
{
    std::function<void(const QByteArray &)> onPerform;
    {
        QMutexLocker lock(&m_script->mutex);
        m_script->performed.push_back({encodedImage, requests});
        onPerform = m_script->onPerform;
    }
    if (onPerform)
        onPerform(encodedImage);
    QMutexLocker lock(&m_script->mutex);
    if (const auto failure = m_script->failures.constFind(encodedImage);
        failure != m_script->failures.cend())
        throw *failure;
    ImageAnalysisResults results = m_script->results.value(encodedImage);
    if (!requests.text)
        results.text.clear();
    if (!requests.detectsQRCodes)
        results.barcodes.clear();
    return results;
}

} // namespace pellora
