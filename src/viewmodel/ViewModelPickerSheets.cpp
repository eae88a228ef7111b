#include "viewmodel/ViewModel.h"

#include "model/Snippets.h"
#include "services/PelloraAnalytics.h"

namespace pellora {

QList<ClipboardItemAction> ViewModel::availableActions(const ClipboardItem &item)
{
    QList<ClipboardItemAction> actions;
    for (ClipboardItemAction action : allClipboardItemActions) {
        if (isAvailable(action, item))
            actions.append(action);
    }
    return actions;
}

bool ViewModel::saveSnippetDefinition(const ClipboardItem &item, const SnippetEdits &edits)
{
    const std::optional<QString> keyword = trimmedNonEmpty(edits.keyword);
    const std::optional<QString> folder = trimmedNonEmpty(edits.folder);
    // A blank keyword can never be typed, so expansion is stored off whatever the switch shows.
    const bool expansionEnabled = edits.expansionEnabled && keyword.has_value();
    const QString title = trimmedNonEmpty(edits.title).value_or(item.title());
    const SnippetDefinition definition{folder, keyword, edits.templateText, expansionEnabled};

    // One write for title and snippet: a failure leaves neither changed, and the note and
    // edited text are the stored ones, not the copy the sheet opened with.
    if (!changeHistory([&](ClipboardHistoryStore &store) {
            return store.updateTitleAndSnippet(item.id(), title, definition);
        }))
        return false;
    setSnippetEditingClip(std::nullopt);
    refreshVisibleClips();
    sendEvent(AnalyticsEvent::snippetAction,
              {{u"action"_qs, item.snippet() ? u"updated"_qs : u"created"_qs},
               {u"has_folder"_qs, folder.has_value()},
               {u"has_keyword"_qs, keyword.has_value()},
               {u"expansion_enabled"_qs, expansionEnabled}});
    publishStoreIssue();
    return true;
}

void ViewModel::resetPasteQueueOrder()
{
    PasteQueueState queue = m_pasteQueue;
    queue.resetOrder();
    setPasteQueue(std::move(queue));
    logPasteQueueAction(u"order_reset"_qs);
}

void ViewModel::cancelPasteQueue()
{
    PasteQueueState queue = m_pasteQueue;
    queue.cancel();
    setPasteQueue(std::move(queue));
    logPasteQueueAction(u"cancelled"_qs);
}

void ViewModel::moveQueueEntry(const QUuid &entryID, int offset)
{
    PasteQueueState queue = m_pasteQueue;
    queue.moveEntry(entryID, offset);
    setPasteQueue(std::move(queue));
    logPasteQueueAction(u"item_moved"_qs);
}

void ViewModel::removeQueueEntry(const QUuid &entryID)
{
    PasteQueueState queue = m_pasteQueue;
    queue.removeEntry(entryID);
    setPasteQueue(std::move(queue));
    logPasteQueueAction(u"item_removed"_qs);
}

} // namespace pellora
