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
    const qsizetype unpinnedLimit = showsEveryMatch ? m_clips.size()
                                    : m_visibleMenuItemCount >= 2
                                        ? qsizetype(m_visibleMenuItemCount)
                                        : 1;
    publishVisibleClips(VisibleClipList(
        m_clips, m_search.rankPinnedFirst(m_clips, m_clipsVersion, m_searchQuery, m_searchFilters,
                                          now(), unpinnedLimit)));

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

bool ViewModel::changeHistory(
    const std::function<ClipListChange(ClipboardHistoryStore &)> &operation)
{
    if (!waitForWholeHistory()) {
        setPersistenceError(storageUnavailableMessage());
        return false;
    }
    try {
        const ClipListChange change = operation(*waitForWholeHistory());
        noteStoreOutcome(nullptr);
        publishStoredChange(change);
    } catch (const std::exception &error) {
        handlePersistenceError(error);
        return false;
    }
    return true;
}

void ViewModel::applyHistoryLimits()
{
    if (!waitForWholeHistory())
        return;
    if (!changeHistory([this](ClipboardHistoryStore &store) {
            return store.applyStorageLimits(historyLimits(), now());
        }))
        return;
    refreshVisibleClips();
    publishStoreIssue();
}

std::int64_t ViewModel::totalStoredBytes() const
{
    // What the storage limit beside it counts.
    return m_historyStore ? m_historyStore->storedSizeOnDisk() : 0;
}

QString ViewModel::latestClipTitle() const
{
    return m_clips.isEmpty() ? QStringLiteral("None") : m_clips.first().title();
}

void ViewModel::recordClipUse(const QUuid &id)
{
    if (!changeHistory([&](ClipboardHistoryStore &store) { return store.markUsed(id, now()); }))
        return;
    refreshVisibleClips();
    publishStoreIssue();
}

void ViewModel::publishStoreIssue()
{
    if (!waitForWholeHistory() || !waitForWholeHistory()->latestIssue())
        return;
    setPersistenceError(waitForWholeHistory()->takeLatestIssue());
}

void ViewModel::handlePersistenceError(const std::exception &error)
{
    setPersistenceError(describeError(error));
    noteStoreOutcome(&error);
    if (!waitForWholeHistory())
        return;
    QList<ClipboardItem> reloaded;
    try {
        reloaded = waitForWholeHistory()->listClips();
    } catch (const std::exception &) {
        return; // the error above is what the user needs to see
    }
    setClips(std::move(reloaded));
    refreshVisibleClips();
}

} // namespace pellora
