#include "viewmodel/ViewModel.h"

#include "platform/text/Collation.h"
#include "services/PelloraAnalytics.h"

#include <algorithm>

namespace pellora {

namespace {

// Only the first nine items of the shortcut list have numbers (keys 1 to 9).
constexpr int numberedItemCount = 9;

QString unknownSourceName()
{
    return QStringLiteral("Unknown Source");
}

QList<ClipboardItem> visibleClipsPinned(const ViewModel &model, bool pinned)
{
    QList<ClipboardItem> items;
    for (qsizetype i = 0; i < model.visibleClipCount(); ++i) {
        const ClipboardItem &item = model.visibleClipAt(i);
        if (item.isPinned() == pinned)
            items.append(item);
    }
    return items;
}

} // namespace

void ViewModel::beginPickerSession(bool searchEnabled)
{
    refreshPermissions(false, true);
    setAllowsPickerCopyOnlyMode(false);
    setPickerSearchEnabled(searchEnabled);
    setSearchQuery(QString());
    setIsActionMenuPresented(false);
    setIsPreviewPresented(false);
    setSelectedActionIndex(0);
    setSelectedClipIndex(0);
    setPickerSessionID(QUuid::createUuid());
    refreshVisibleClips();
    sendEvent(
        AnalyticsEvent::pickerSession,
        {{u"action"_qs, u"started"_qs}, {u"item_count"_qs, analyticsCountBucket(m_clips.size())}});
}

void ViewModel::selectPreviousClip()
{
    if (m_visibleClips.isEmpty())
        return;
    setSelectedClipIndex(std::max(m_selectedClipIndex - 1, 0));
}

void ViewModel::selectNextClip()
{
    if (m_visibleClips.isEmpty())
        return;
    setSelectedClipIndex(std::min(m_selectedClipIndex + 1, int(m_visibleClips.size()) - 1));
}

qsizetype ViewModel::shortcutListSize() const
{
    // A query of spaces is a search too.
    if (!m_searchQuery.isEmpty() || m_searchFilters.hasActiveFilters())
        return m_visibleClips.size();
    return m_clips.size();
}

const ClipboardItem &ViewModel::shortcutListAt(qsizetype index) const
{
    if (!m_searchQuery.isEmpty() || m_searchFilters.hasActiveFilters())
        return m_visibleClips.at(index);
    return m_clips.at(index);
}

std::optional<ClipboardItem> ViewModel::selectClipAtShortcutNumber(int number)
{
    if (number < 1 || number > shortcutListSize())
        return std::nullopt;
    const ClipboardItem item = shortcutListAt(number - 1);
    for (qsizetype i = 0; i < m_visibleClips.size(); ++i) {
        if (m_visibleClips.at(i).id() == item.id()) {
            setSelectedClipIndex(int(i));
            break;
        }
    }
    return item;
}

std::optional<int> ViewModel::shortcutNumber(const QUuid &id) const
{
    const qsizetype numbered = std::min<qsizetype>(shortcutListSize(), numberedItemCount);
    for (qsizetype i = 0; i < numbered; ++i) {
        if (shortcutListAt(i).id() == id)
            return int(i) + 1;
    }
    return std::nullopt;
}

void ViewModel::appendSearchDigit(int number)
{
    setSearchQuery(m_searchQuery + QString::number(number));
}

QList<ClipboardItem> ViewModel::pinnedVisibleClips() const
{
    return visibleClipsPinned(*this, true);
}

QList<ClipboardItem> ViewModel::unpinnedVisibleClips() const
{
    return visibleClipsPinned(*this, false);
}

QList<ClipboardSourceApplication> ViewModel::sourceApplications() const
{
    QList<ClipboardSourceApplication> applications;
    QHash<QString, qsizetype> positions;
    bool hasUnknownSource = false;
    for (const ClipboardItem &item : m_clips) {
        const std::optional<QString> &identifier = item.sourceApplicationBundleIdentifier();
        if (!identifier) {
            hasUnknownSource = true;
            continue;
        }
        // A later item's name replaces the one recorded.
        const QString name = item.sourceApplicationName().value_or(*identifier);
        const auto found = positions.constFind(*identifier);
        if (found != positions.constEnd()) {
            applications[*found].name = name;
        } else {
            positions.insert(*identifier, applications.size());
            applications.append({*identifier, name});
        }
    }
    if (hasUnknownSource)
        applications.append({unknownSourceApplicationID.toString(), unknownSourceName()});
    std::stable_sort(applications.begin(), applications.end(),
                     [](const ClipboardSourceApplication &a, const ClipboardSourceApplication &b) {
                         return text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
                     });
    return applications;
}

void ViewModel::resetFilters()
{
    setSearchFilters(ClipboardSearchFilters());
    sendEvent(AnalyticsEvent::searchUsed, {{u"action"_qs, u"filters_reset"_qs}});
}

void ViewModel::toggleActionMenu()
{
    if (!selectedClip())
        return;
    setIsActionMenuPresented(!m_isActionMenuPresented);
    setSelectedActionIndex(0);
    sendEvent(AnalyticsEvent::pickerSession,
              {{u"action"_qs,
                m_isActionMenuPresented ? u"action_menu_opened"_qs : u"action_menu_closed"_qs}});
}

void ViewModel::selectPreviousAction()
{
    if (!m_isActionMenuPresented)
        return;
    setSelectedActionIndex(std::max(m_selectedActionIndex - 1, 0));
}

void ViewModel::selectNextAction()
{
    if (!m_isActionMenuPresented)
        return;
    const QList<ClipboardItemAction> actions = availableActions();
    if (actions.isEmpty())
        return;
    setSelectedActionIndex(std::min(m_selectedActionIndex + 1, int(actions.size()) - 1));
}

void ViewModel::togglePreview()
{
    const std::optional<ClipboardItem> item = selectedClip();
    if (!item)
        return;
    setIsPreviewPresented(!m_isPreviewPresented);
    sendEvent(AnalyticsEvent::clipboardAction,
              {{u"action"_qs, m_isPreviewPresented ? u"preview_opened"_qs : u"preview_closed"_qs},
               {u"content_type"_qs, ClipboardItem::kindRawValue(item->kind())}});
}

void ViewModel::openEditor(const ClipboardItem &item)
{
    setIsActionMenuPresented(false);
    setEditingClip(item);
    sendEvent(AnalyticsEvent::clipboardAction,
              {{u"action"_qs, u"editor_opened"_qs},
               {u"content_type"_qs, ClipboardItem::kindRawValue(item.kind())}});
}

void ViewModel::openTransformer(const ClipboardItem &item)
{
    setIsActionMenuPresented(false);
    setTransformingClip(item);
    sendEvent(AnalyticsEvent::clipboardAction,
              {{u"action"_qs, u"transformer_opened"_qs},
               {u"content_type"_qs, ClipboardItem::kindRawValue(item.kind())}});
}

void ViewModel::openSnippetEditor(const ClipboardItem &item)
{
    setIsActionMenuPresented(false);
    setSnippetEditingClip(item);
    sendEvent(AnalyticsEvent::snippetAction,
              {{u"action"_qs, item.snippet() ? u"editor_opened"_qs : u"creator_opened"_qs}});
}

bool ViewModel::reportMissingFiles(const ClipboardItem &item)
{
    const std::optional<QList<QUrl>> missing = item.missingFileURLs();
    if (!missing)
        return false;
    setPersistenceError(ClipboardItem::missingFilesMessage(missing));
    return true;
}

bool ViewModel::reportUnavailableAction(ClipboardItemAction action, const ClipboardItem &item)
{
    if (isAvailable(action, item))
        return false;
    setPersistenceError(ClipboardItem::missingFilesMessage(item.missingFileURLs()));
    return true;
}

} // namespace pellora
