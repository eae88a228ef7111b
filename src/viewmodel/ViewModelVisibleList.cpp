#include "viewmodel/ViewModel.h"

#include "platform/clock/Clock.h"

namespace pellora {

namespace {

// Preview, edit, pin and delete: the actions every item offers. An action index below their
// number is within the list of any selected item, so it needs no look at the item's content
// (which may mean reading its bytes from disk on every keystroke).
constexpr int actionsOfferedByEveryItem = 4;

} // namespace

void ViewModel::refreshVisibleClips(std::optional<QUuid> preferredID)
{
    // A query of spaces is a search too: only the empty text shows the short list.
    const bool showsEveryMatch = !m_searchQuery.isEmpty() || m_searchFilters.hasActiveFilters();
    QList<qsizetype> pinned;
    QList<qsizetype> unpinned;
    const auto show = [&](qsizetype position, qsizetype unpinnedLimit) {
        if (m_clips.at(position).isPinned())
            pinned.append(position);
        else if (unpinned.size() < unpinnedLimit)
            unpinned.append(position);
    };
    if (showsEveryMatch) {
        const QList<qsizetype> ranked =
            m_search.rank(m_clips, m_clipsVersion, m_searchQuery, m_searchFilters, now());
        unpinned.reserve(ranked.size());
        for (qsizetype position : ranked)
            show(position, ranked.size());
    } else {
        // Without a query or a filter every clip matches, in the history's order: the short
        // list needs no ranking, which would look at every clip after each capture.
        const qsizetype unpinnedLimit =
            m_visibleMenuItemCount >= 2 ? qsizetype(m_visibleMenuItemCount) : 1;
        unpinned.reserve(std::min(unpinnedLimit, m_clips.size()));
        for (qsizetype position = 0; position < m_clips.size(); ++position)
            show(position, unpinnedLimit);
    }
    pinned.append(unpinned);
    publishVisibleClips(VisibleClipList(m_clips, std::move(pinned)));

    if (preferredID) {
        int index = 0;
        for (int i = 0; i < m_visibleClips.size(); ++i) {
            if (m_visibleClips.at(i).id() == *preferredID) {
                index = i;
                break;
            }
        }
        setSelectedClipIndex(index);
    } else {
        clampSelection();
    }

    if (!selectedClip()) {
        setSelectedActionIndex(0);
    } else if (m_selectedActionIndex < actionsOfferedByEveryItem) {
        setSelectedActionIndex(m_selectedActionIndex);
    } else {
        const int count = int(availableActions().size());
        setSelectedActionIndex(std::min(m_selectedActionIndex, count - 1));
    }
}

HistoryLimits ViewModel::historyLimits() const
{
    return HistoryLimits{
        .maximumItemCount = m_maximumStoredClips,
        .maximumAge = maximumAge(m_retentionPeriod),
        .maximumTotalBytes = m_maximumHistoryStorageBytes >= 1
                                 ? std::optional<std::int64_t>(m_maximumHistoryStorageBytes)
                                 : std::nullopt,
    };
}

template <typename Operation> bool ViewModel::changeHistory(Operation operation)
{
    QList<ClipboardItem> clips;
    try {
        clips = operation(*m_historyStore);
    } catch (const std::exception &error) {
        handlePersistenceError(error);
        return false;
    }
    noteStoreOutcome(nullptr);
    publishStoredClips(std::move(clips));
    return true;
}

void ViewModel::publishStoredClips(QList<ClipboardItem> clips)
{
    setClips(std::move(clips));
    refreshVisibleClips();
    publishStoreIssue();
}

void ViewModel::applyHistoryLimits()
{
    if (!m_historyStore)
        return;
    changeHistory([this](ClipboardHistoryStore &store) {
        return store.applyStorageLimits(historyLimits(), now());
    });
}

std::int64_t ViewModel::totalStoredBytes() const
{
    std::int64_t total = 0;
    for (const ClipboardItem &item : m_clips) {
        for (const ClipboardPayloadItem &payload : item.items()) {
            for (const ClipboardRepresentation &representation : payload.representations)
                total += representation.byteCount;
        }
    }
    return total;
}

QString ViewModel::latestClipTitle() const
{
    return m_clips.isEmpty() ? QStringLiteral("None") : m_clips.first().title();
}

void ViewModel::recordClipUse(const QUuid &id)
{
    if (!m_historyStore) {
        setPersistenceError(storageUnavailableMessage());
        return;
    }
    changeHistory([&](ClipboardHistoryStore &store) { return store.markUsed(id, now()); });
}

void ViewModel::publishStoreIssue()
{
    if (!m_historyStore || !m_historyStore->latestIssue())
        return;
    setPersistenceError(m_historyStore->takeLatestIssue());
}

void ViewModel::handlePersistenceError(const std::exception &error)
{
    setPersistenceError(describeError(error));
    noteStoreOutcome(&error);
    if (!m_historyStore)
        return;
    QList<ClipboardItem> reloaded;
    try {
        reloaded = m_historyStore->listClips();
    } catch (const std::exception &) {
        return; // the error above is what the user needs to see
    }
    setClips(std::move(reloaded));
    refreshVisibleClips();
}

} // namespace pellora
