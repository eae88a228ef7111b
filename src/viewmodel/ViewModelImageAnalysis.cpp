#include "viewmodel/ViewModel.h"

#include "services/PelloraAnalytics.h"

namespace pellora {

void ViewModel::startPendingImageAnalysis()
{
    if (!m_isOCREnabled)
        return;
    const QList<ClipboardItem> clips = m_clips;
    for (const ClipboardItem &item : clips) {
        if (!item.imageAnalysisCompleted())
            startImageAnalysis(item);
    }
}

void ViewModel::startImageAnalysis(const ClipboardItem &item)
{
    if (!m_isOCREnabled)
        return;
    QList<ClipboardRepresentation> images = item.imageRepresentations();
    if (images.isEmpty() || item.imageAnalysisCompleted())
        return;
    const QUuid id = item.id();
    if (m_imageAnalysisTasks.contains(id))
        return;

    QSet<QUuid> inProgress = m_imageAnalysisInProgress;
    inProgress.insert(id);
    setImageAnalysisInProgress(std::move(inProgress));
    QHash<QUuid, QString> errors = m_imageAnalysisErrors;
    errors.remove(id);
    setImageAnalysisErrors(std::move(errors));

    // A later change of the mode does not affect the running analysis.
    const OCRRecognitionMode mode = m_ocrRecognitionMode;
    sendEvent(AnalyticsEvent::ocrAnalysis,
              {{u"action"_qs, u"started"_qs},
               {u"mode"_qs, mode == OCRRecognitionMode::accurate ? u"accurate"_qs : u"fast"_qs},
               {u"representation_count"_qs, analyticsCountBucket(images.size())}});

    QFuture<ClipboardImageAnalysis> future =
        m_imageAnalyzer->analyzeImages(std::move(images), mode, true);
    m_imageAnalysisTasks[id] = std::make_unique<ImageAnalysisTask>(
        std::move(future), this,
        [this, id](const QFuture<ClipboardImageAnalysis> &done) { imageAnalysisDidEnd(id, done); });
}

void ViewModel::imageAnalysisDidEnd(const QUuid &id, const QFuture<ClipboardImageAnalysis> &future)
{
    const ImageAnalysisOutcome outcome = imageAnalysisOutcome(future);
    switch (outcome.kind) {
    case ImageAnalysisOutcome::Kind::analysed:
        applyImageAnalysis(outcome.analysis, id);
        break;
    case ImageAnalysisOutcome::Kind::failed: {
        QHash<QUuid, QString> errors = m_imageAnalysisErrors;
        errors.insert(id, outcome.errorDescription);
        setImageAnalysisErrors(std::move(errors));
        sendEvent(AnalyticsEvent::ocrAnalysis,
                  {{u"action"_qs, u"completed"_qs}, {u"result"_qs, u"failed"_qs}});
        break;
    }
    case ImageAnalysisOutcome::Kind::cancelled:
        break;
    }
    finishImageAnalysisTask(id);
}

void ViewModel::finishImageAnalysisTask(const QUuid &id)
{
    QSet<QUuid> inProgress = m_imageAnalysisInProgress;
    inProgress.remove(id);
    setImageAnalysisInProgress(std::move(inProgress));
    m_imageAnalysisTasks.erase(id);
}

void ViewModel::cancelImageAnalysisTasks()
{
    for (auto &[id, task] : m_imageAnalysisTasks)
        task->cancel();
    m_imageAnalysisTasks.clear();
}

void ViewModel::applyImageAnalysis(const ClipboardImageAnalysis &analysis, const QUuid &id)
{
    if (!waitForWholeHistory()) {
        setPersistenceError(storageUnavailableMessage());
        return;
    }
    try {
        const ClipListChange change = waitForWholeHistory()->updateImageAnalysis(
            id, analysis.recognizedText, analysis.qrPayloads);
        publishStoredChange(change);
    } catch (const std::exception &error) {
        QHash<QUuid, QString> errors = m_imageAnalysisErrors;
        errors.insert(id, describeError(error));
        setImageAnalysisErrors(std::move(errors));
        handlePersistenceError(error);
        sendEvent(AnalyticsEvent::ocrAnalysis,
                  {{u"action"_qs, u"completed"_qs}, {u"result"_qs, u"persistence_failed"_qs}});
        return;
    }
    refreshVisibleClips();
    const bool recognizedText = analysis.recognizedText && !analysis.recognizedText->isEmpty();
    sendEvent(AnalyticsEvent::ocrAnalysis,
              {{u"action"_qs, u"completed"_qs},
               {u"result"_qs, u"success"_qs},
               {u"recognized_text"_qs, recognizedText},
               {u"qr_count"_qs, analyticsCountBucket(analysis.qrPayloads.size())}});
    publishStoreIssue();
}

void ViewModel::retryImageAnalysis(const ClipboardItem &item)
{
    QHash<QUuid, QString> errors = m_imageAnalysisErrors;
    errors.remove(item.id());
    setImageAnalysisErrors(std::move(errors));
    sendEvent(AnalyticsEvent::ocrAnalysis, {{u"action"_qs, u"retried"_qs}});
    startImageAnalysis(item);
}

} // namespace pellora
