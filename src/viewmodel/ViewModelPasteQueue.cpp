#include "viewmodel/ViewModel.h"

#include "services/PelloraAnalytics.h"

namespace pellora {

void ViewModel::enqueueClip(const ClipboardItem &item)
{
    if (const std::optional<QList<QUrl>> missing = item.missingFileURLs()) {
        setPersistenceError(ClipboardItem::missingFilesMessage(missing));
        return;
    }
    PasteQueueState queue = m_pasteQueue;
    queue.enqueue(item.id());
    setPasteQueue(std::move(queue));
    logPasteQueueAction(u"item_added"_qs);
}

QList<ViewModel::QueuedClip> ViewModel::queuedClips() const
{
    QHash<QUuid, qsizetype> positions;
    for (qsizetype index = m_clips.size() - 1; index >= 0; --index)
        positions.insert(m_clips.at(index).id(), index); // the first item of an id wins
    QList<QueuedClip> queued;
    for (const PasteQueueEntry &entry : m_pasteQueue.entries) {
        const auto found = positions.constFind(entry.clipID);
        if (found != positions.cend())
            queued.append({entry, m_clips.at(*found)});
    }
    return queued;
}

void ViewModel::logPasteQueueAction(const QString &action)
{
    sendEvent(AnalyticsEvent::pasteQueueAction,
              {{u"action"_qs, action},
               {u"queue_count"_qs, analyticsCountBucket(m_pasteQueue.entries.size())}});
}

} // namespace pellora
