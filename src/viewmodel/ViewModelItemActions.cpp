#include "viewmodel/ViewModel.h"

#include "model/Snippets.h"
#include "platform/text/Text.h"
#include "platform/workspace/DesktopOpener.h"
#include "services/PelloraAnalytics.h"
#include "services/ScreenReaderAnnouncements.h"
#include "viewmodel/ActionAnnouncements.h"
#include "viewmodel/WebAddress.h"

namespace pellora {

namespace {

QString kindLabel(const ClipboardItem &item)
{
    return ClipboardItem::kindRawValue(item.kind());
}

} // namespace

void ViewModel::togglePin(const ClipboardItem &item)
{
    const bool pinned = !item.isPinned();
    if (!changeHistory(
            [&](ClipboardHistoryStore &store) { return store.setPinned(item.id(), pinned); })) {
        return;
    }
    refreshVisibleClips();
    sendEvent(AnalyticsEvent::historyAction,
              {{u"action"_qs, pinned ? u"pinned"_qs : u"unpinned"_qs},
               {u"content_type"_qs, kindLabel(item)}});
    announceInAccessibilityMode(pinned ? ActionAnnouncements::pinned(item.title())
                                       : ActionAnnouncements::unpinned(item.title()),
                                AnnouncementPriority::medium);
    publishStoreIssue();
}

void ViewModel::deleteClip(const ClipboardItem &item)
{
    if (!changeHistory([&](ClipboardHistoryStore &store) { return store.removeClip(item.id()); })) {
        return;
    }
    // The queue must not paste an item that is gone; the others keep their order and the
    // numbering goes on.
    PasteQueueState queue = m_pasteQueue;
    const qsizetype removed = queue.entries.removeIf(
        [&](const PasteQueueEntry &entry) { return entry.clipID == item.id(); });
    if (removed > 0)
        setPasteQueue(std::move(queue));
    refreshVisibleClips();
    sendEvent(AnalyticsEvent::historyAction, {{u"action"_qs, u"item_deleted"_qs},
                                              {u"content_type"_qs, kindLabel(item)},
                                              {u"was_pinned"_qs, item.isPinned()}});
    publishStoreIssue();
}

void ViewModel::confirmPendingPinnedDeletion()
{
    if (!m_pendingPinnedDeletion)
        return;
    const ClipboardItem item = *m_pendingPinnedDeletion;
    setPendingPinnedDeletion(std::nullopt);
    deleteClip(item);
}

void ViewModel::saveClipEdits(const ClipboardItem &item, const QString &title,
                              const std::optional<QString> &note,
                              const std::optional<QString> &editedText)
{
    if (!waitForWholeHistory()) {
        setPersistenceError(storageUnavailableMessage());
        return;
    }
    // The title is stored as typed, unless it is blank.
    const QString newTitle =
        text::trimmedWhitespaceAndNewlines(title).isEmpty() ? item.title() : title;
    const std::optional<QString> newNote = note ? trimmedNonEmpty(*note) : std::nullopt;
    const std::optional<QString> plainText = item.plainText();
    std::optional<QString> newEditedText;
    if (editedText) {
        // Saving the text unchanged keeps the earlier edit as it is.
        newEditedText = plainText && *editedText == *plainText ? item.editedText()
                                                               : trimmedNonEmpty(*editedText);
    } else {
        newEditedText = plainText ? std::nullopt : item.editedText();
    }

    if (!changeHistory([&](ClipboardHistoryStore &store) {
            return store.updateDetails(item.id(), newTitle, newNote, newEditedText);
        })) {
        return; // the sheet stays open with what was typed
    }
    setEditingClip(std::nullopt);
    refreshVisibleClips();
    sendEvent(AnalyticsEvent::historyAction, {{u"action"_qs, u"item_edited"_qs},
                                              {u"content_type"_qs, kindLabel(item)},
                                              {u"has_note"_qs, newNote.has_value()},
                                              {u"text_edited"_qs, editedText != plainText}});
    announceInAccessibilityMode(ActionAnnouncements::editsSaved(item.title()),
                                AnnouncementPriority::medium);
    publishStoreIssue();
}

void ViewModel::removeSnippet(const ClipboardItem &item)
{
    if (!changeHistory([&](ClipboardHistoryStore &store) {
            return store.updateSnippet(item.id(), std::nullopt);
        })) {
        return;
    }
    refreshVisibleClips();
    sendEvent(AnalyticsEvent::snippetAction, {{u"action"_qs, u"removed"_qs}});
    publishStoreIssue();
}

void ViewModel::openClipURL(const ClipboardItem &item)
{
    const std::optional<QUrl> url = item.webURL();
    if (!url || !isWebAddress(*url))
        return;
    // The desktop reports nothing useful when its browser fails to start.
    m_environment.desktopOpener.openUrl(*url);
    recordClipUse(item.id());
    sendEvent(AnalyticsEvent::clipboardAction, {{u"action"_qs, u"url_opened"_qs}});
}

void ViewModel::revealClipFiles(const ClipboardItem &item)
{
    const QList<QUrl> files = item.fileURLs();
    if (files.isEmpty())
        return;
    m_environment.desktopOpener.revealFiles(files);
    recordClipUse(item.id());
    sendEvent(AnalyticsEvent::clipboardAction,
              {{u"action"_qs, u"files_revealed"_qs},
               {u"file_count"_qs, analyticsCountBucket(files.size())}});
}

void ViewModel::copyRecognizedText(const ClipboardItem &item)
{
    if (!item.recognizedText())
        return;
    copyTextToPasteboard(*item.recognizedText(), item);
    sendEvent(AnalyticsEvent::clipboardAction, {{u"action"_qs, u"recognized_text_copied"_qs}});
}

void ViewModel::copySmartValue(const SmartContentMatch &match, bool alternate)
{
    const QString &text = alternate && match.alternateValue ? *match.alternateValue : match.value;
    copyTextToPasteboard(text, std::nullopt);
    sendEvent(AnalyticsEvent::clipboardAction, {{u"action"_qs, u"smart_value_copied"_qs},
                                                {u"smart_type"_qs, rawValue(match.kind)},
                                                {u"alternate"_qs, alternate}});
}

void ViewModel::openSmartContentURL(const SmartContentMatch &match)
{
    if (match.kind != SmartContentKind::url && match.kind != SmartContentKind::qrCode)
        return;
    const std::optional<QUrl> url = webAddress(match.value);
    if (!url)
        return;
    m_environment.desktopOpener.openUrl(*url);
    sendEvent(AnalyticsEvent::clipboardAction,
              {{u"action"_qs, u"smart_url_opened"_qs}, {u"smart_type"_qs, rawValue(match.kind)}});
}

bool ViewModel::clearHistory(HistoryClearRange range)
{
    const qsizetype countBefore = m_clips.size();
    const Date clearedAt = now();
    // Before the store is asked: a copy being read now was made before this clear.
    m_historyClears = {m_historyClears.count + 1, clearRangeCutoff(range, clearedAt)};
    if (!changeHistory(
            [&](ClipboardHistoryStore &store) { return store.clearClips(range, clearedAt); })) {
        return false;
    }
    setSelectedClipIndex(0);
    refreshVisibleClips();
    sendEvent(AnalyticsEvent::historyAction,
              {{u"action"_qs, u"history_cleared"_qs},
               {u"range"_qs, rawValue(range)},
               {u"removed_count"_qs,
                analyticsCountBucket(std::max<qsizetype>(countBefore - m_clips.size(), 0))}});
    publishStoreIssue();
    return true;
}

} // namespace pellora
