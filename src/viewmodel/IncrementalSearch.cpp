#include "viewmodel/IncrementalSearch.h"

#include "model/SearchNormalization.h"
#include "model/SearchRanking.h"

#include <algorithm>

namespace pellora {

namespace {

// A query of characters that are one code unit each and never join with their neighbours.
// For such a query every match of an extended query is a match of the query itself: a
// substring or in-order subsequence of the longer tokens contains one of the shorter. Texts
// with combining or joining characters (flags, keycaps) can form one character across the
// old end of the query, so they are searched afresh.
bool extendsSafely(QStringView normalizedQuery)
{
    return std::all_of(normalizedQuery.begin(), normalizedQuery.end(), [](QChar unit) {
        return unit.unicode() < 0x0300 && unit != u'\r';
    });
}

} // namespace

bool IncrementalSearch::canNarrow(std::uint64_t historyVersion, const QString &normalizedQuery,
                                  const ClipboardSearchFilters &filters, Date now) const
{
    return m_previous && m_previous->historyVersion == historyVersion &&
           !m_previous->normalizedQuery.isEmpty() && m_previous->filters == filters &&
           now >= m_previous->now && normalizedQuery.startsWith(m_previous->normalizedQuery) &&
           extendsSafely(normalizedQuery);
}

QList<qsizetype> IncrementalSearch::rank(const QList<ClipboardItem> &clips,
                                         std::uint64_t historyVersion, const QString &query,
                                         const ClipboardSearchFilters &filters, Date now)
{
    QString normalizedQuery = normalizedForSearch(query);
    QList<qsizetype> positions;
    m_lastRankReusedMatches = canNarrow(historyVersion, normalizedQuery, filters, now);
    if (m_lastRankReusedMatches) {
        // The previous matches in history order, so ties keep ranking by history order.
        QList<qsizetype> candidates = m_previous->positions;
        std::sort(candidates.begin(), candidates.end());
        QList<ClipboardItem> subset;
        subset.reserve(candidates.size());
        for (qsizetype position : std::as_const(candidates))
            subset.append(clips.at(position));
        positions = filterAndRankPositions(subset, query, filters, now);
        for (qsizetype &position : positions)
            position = candidates.at(position);
    } else {
        positions = filterAndRankPositions(clips, query, filters, now);
    }
    m_previous = Previous{historyVersion, std::move(normalizedQuery), filters, now, positions};
    return positions;
}

} // namespace pellora
