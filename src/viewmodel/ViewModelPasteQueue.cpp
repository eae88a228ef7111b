#include "viewmodel/ViewModel.h"

#include "services/KeyEventPaster.h"
#include "services/PelloraAnalytics.h"

#include <QPointer>

#include <memory>

namespace pellora {

namespace {

QVariantMap pasteNextOutcome(const QString &result)
{
    return {{u"action"_qs, u"paste_next"_qs}, {u"result"_qs, result}};
}

} // namespace

void ViewModel::pasteNextQueuedClip(KeyEventPaster &paster, std::function<void()> finished)
{
    const auto stop = [&](const QString &result) {
        sendEvent(AnalyticsEvent::pasteQueueAction, pasteNextOutcome(result));
        if (finished)
            finished();
    };

    // Entries whose item was deleted are dropped on the way to the first live one.
    std::optional<ClipboardItem> item;
    while (!item && !m_pasteQueue.entries.isEmpty()) {
        const PasteQueueEntry &head = m_pasteQueue.entries.constFirst();
        const auto found =
            std::find_if(m_clips.cbegin(), m_clips.cend(),
                         [&](const ClipboardItem &clip) { return clip.id() == head.clipID; });
        if (found != m_clips.cend()) {
            item = *found;
        } else {
            PasteQueueState queue = m_pasteQueue;
            queue.entries.removeFirst();
            setPasteQueue(std::move(queue));
        }
    }
    if (!item)
        return stop(u"empty"_qs);
    const QUuid entryID = m_pasteQueue.entries.constFirst().id;

    if (const std::optional<QList<QUrl>> missing = item->missingFileURLs()) {
        setPersistenceError(ClipboardItem::missingFilesMessage(missing));
        return stop(u"unavailable"_qs);
    }
    const std::optional<QString> plainText =
        m_queueAppendsNewline ? item->plainText() : std::nullopt;
    // The write is part of the paster's unit, so nothing else of ours is written between it and
    // the strokes that paste it.
    const auto wrote = std::make_shared<bool>(false);
    paster.performPaste(
        [self = QPointer<ViewModel>(this), item = *item, plainText, wrote] {
            if (!self)
                return false;
            if (plainText) {
                *wrote = self->copyTextToPasteboard(*plainText + u'\n', item);
            } else if (const std::optional<std::int64_t> changeCount =
                           self->writeClip(item, false)) {
                self->ownPasteboardWrite(*changeCount, item);
                *wrote = true;
            }
            return *wrote;
        },
        [self = QPointer<ViewModel>(this), entryID, wrote,
         kind = ClipboardItem::kindRawValue(item->kind()),
         finished = std::move(finished)](bool posted) {
            if (self && !*wrote)
                self->sendEvent(AnalyticsEvent::pasteQueueAction, pasteNextOutcome(u"failed"_qs));
            else if (self)
                self->pasteNextDidEnd(entryID, kind, posted);
            if (finished)
                finished();
        });
}

void ViewModel::pasteNextDidEnd(const QUuid &entryID, const QString &kind, bool posted)
{
    if (!posted) {
        // The item stays on the pasteboard and its entry at the head; the paster says why.
        sendEvent(AnalyticsEvent::pasteQueueAction, pasteNextOutcome(u"copied_only"_qs));
        return;
    }
    // The queue may have been edited while the paste was typed: the entry that was pasted
    // goes, whichever is first now.
    PasteQueueState queue = m_pasteQueue;
    queue.removeEntry(entryID);
    setPasteQueue(std::move(queue));
    QVariantMap parameters = pasteNextOutcome(u"success"_qs);
    parameters.insert(u"content_type"_qs, kind);
    parameters.insert(u"remaining_count"_qs, analyticsCountBucket(m_pasteQueue.entries.size()));
    sendEvent(AnalyticsEvent::pasteQueueAction, parameters);
}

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
