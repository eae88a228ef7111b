#include "viewmodel/ViewModel.h"

#include "model/Snippets.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"
#include "services/KeyEventPaster.h"
#include "viewmodel/PelloraIntentError.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace pellora {

namespace {

constexpr qsizetype maximumIntentItems = 50;
constexpr qsizetype maximumGeneratedTitleLength = 80;

QString intentTitle(const QString &text, const std::optional<QString> &title)
{
    if (title) {
        if (std::optional<QString> trimmed = trimmedNonEmpty(*title))
            return *trimmed;
    }
    // Characters as the user sees them: an emoji or accented letter is never cut in two.
    const QString leading = text::leadingGraphemes(text, maximumGeneratedTitleLength).toString();
    return leading.isEmpty() ? QStringLiteral("Pinned Text") : leading;
}

std::optional<SnippetDefinition> intentSnippet(const QString &text, bool asSnippet,
                                               const std::optional<QString> &folder,
                                               const std::optional<QString> &keyword)
{
    if (!asSnippet)
        return std::nullopt;
    SnippetDefinition snippet;
    snippet.folder = folder ? trimmedNonEmpty(*folder) : std::nullopt;
    snippet.keyword = keyword ? trimmedNonEmpty(*keyword) : std::nullopt;
    snippet.templateText = text;
    snippet.isExpansionEnabled = snippet.keyword.has_value();
    return snippet;
}

const ClipboardItem *findClip(const QList<ClipboardItem> &clips, const QUuid &id)
{
    const auto found = std::find_if(clips.cbegin(), clips.cend(),
                                    [&](const ClipboardItem &clip) { return clip.id() == id; });
    return found == clips.cend() ? nullptr : &*found;
}

} // namespace

QString ViewModel::latestClipText()
{
    sendEvent(AnalyticsEvent::appIntent, {{u"action"_qs, u"latest_text"_qs}});
    if (m_clips.isEmpty())
        throw PelloraIntentError::itemUnavailable();
    const std::optional<QString> text = m_clips.first().plainText();
    if (!text)
        throw PelloraIntentError::textUnavailable();
    return *text;
}

QList<PelloraIntentItemDescriptor>
ViewModel::intentItems(const std::optional<QList<QUuid>> &identifiers,
                       const std::optional<QString> &query)
{
    sendEvent(AnalyticsEvent::appIntent,
              {{u"action"_qs, u"query_items"_qs},
               {u"has_query"_qs, query.has_value() && !query->isEmpty()},
               {u"has_identifiers"_qs, identifiers.has_value() && !identifiers->isEmpty()}});

    const QList<ClipboardItem> &clips = wholeHistory();
    QList<PelloraIntentItemDescriptor> descriptors;
    const auto describe = [&](const ClipboardItem &item) {
        descriptors.append(PelloraIntentItemDescriptor::of(item));
        return descriptors.size() < maximumIntentItems;
    };
    if (identifiers) {
        const QSet<QUuid> wanted(identifiers->cbegin(), identifiers->cend());
        for (const ClipboardItem &item : clips) {
            if (wanted.contains(item.id()) && !describe(item))
                break;
        }
    } else if (query) {
        const QList<qsizetype> positions =
            filterAndRankPositions(clips, *query, ClipboardSearchFilters{}, now());
        for (const qsizetype position : positions) {
            if (!describe(clips.at(position)))
                break;
        }
    } else {
        for (const ClipboardItem &item : clips) {
            if (!describe(item))
                break;
        }
    }
    return descriptors;
}

void ViewModel::copyClipByID(const QUuid &id)
{
    sendEvent(AnalyticsEvent::appIntent, {{u"action"_qs, u"copy_item"_qs}});
    const ClipboardItem *item = findClip(wholeHistory(), id);
    if (!item)
        throw PelloraIntentError::itemUnavailable();
    // What failed is in persistenceError, in the clipboard's or the history's own words.
    if (!copyClip(ClipboardItem(*item), false, true))
        throw PelloraIntentError::operationFailed(m_persistenceError);
}

void ViewModel::pasteClipByID(const QUuid &id, KeyEventPaster &paster, IntentCompletion done)
{
    sendEvent(AnalyticsEvent::appIntent, {{u"action"_qs, u"paste_item"_qs}});
    const ClipboardItem *found = findClip(wholeHistory(), id);
    if (!found) {
        done(std::make_exception_ptr(PelloraIntentError::itemUnavailable()));
        return;
    }
    // The copy is the paster's write, so no other write of ours comes between it and the
    // keystroke; the keystroke goes to whatever window is frontmost when it is posted.
    const auto copied = std::make_shared<bool>(false);
    paster.performPaste(
        [self = QPointer<ViewModel>(this), item = *found, copied] {
            *copied = self && self->copyClip(item, false, true);
            return *copied;
        },
        [self = QPointer<ViewModel>(this), copied, done = std::move(done)](bool posted) {
            // A copy that failed says why; a keystroke that failed has the paster's own error.
            std::optional<QString> reason;
            if (!*copied && self)
                reason = self->m_persistenceError;
            done(posted ? nullptr
                        : std::make_exception_ptr(PelloraIntentError::operationFailed(reason)));
        });
}

void ViewModel::createPinnedClip(const QString &text, const std::optional<QString> &title,
                                 bool asSnippet, const std::optional<QString> &folder,
                                 const std::optional<QString> &keyword)
{
    sendEvent(AnalyticsEvent::appIntent,
              {{u"action"_qs, u"create_pinned_item"_qs}, {u"as_snippet"_qs, asSnippet}});
    if (!waitForWholeHistory())
        throw PelloraIntentError::appUnavailable();
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > maximumIntentTextBytes)
        throw PelloraIntentError::textTooLong();

    const QString itemTitle = intentTitle(text, title);
    const std::optional<SnippetDefinition> snippet =
        intentSnippet(text, asSnippet, folder, keyword);
    const Date date = now();
    const ClipboardItem item({.id = QUuid::createUuid(),
                              .createdAt = date,
                              .lastCopiedAt = date,
                              .kind = ClipboardItem::Kind::text,
                              .title = itemTitle,
                              .snippet = snippet,
                              .isPinned = true,
                              .items = {ClipboardPayloadItem(
                                  {ClipboardRepresentation(PasteboardType::string, bytes)})}});
    // The size settings never refuse an item made here; the other limits still prune.
    ClipboardHistoryStore &store = *waitForWholeHistory();
    const std::int64_t largest = std::max<std::int64_t>(m_maximumStoredBytes, bytes.size());
    const ClipboardHistoryStore::RecordOutcome outcome =
        store.record(item, historyLimits(), std::max(largest, store.sizeOnDisk(item)), largest);
    // Each change is shown once it is stored: a later one that fails leaves the earlier ones
    // listed.
    publishStoredChange(outcome.change);
    if (outcome.wasDuplicate) {
        // The same content was stored already and was only moved to the front: it becomes the
        // pinned item that was asked for.
        const ClipboardItem &stored = outcome.clip;
        publishStoredChange(waitForWholeHistory()->setPinned(stored.id(), true));
        publishStoredChange(waitForWholeHistory()->updateDetails(
            stored.id(), itemTitle, stored.note(), stored.editedText()));
        if (snippet)
            publishStoredChange(waitForWholeHistory()->updateSnippet(stored.id(), snippet));
    }
    refreshVisibleClips();
    publishStoreIssue();
}

} // namespace pellora
