#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardSearchFilters.h"
#include "platform/foundation/Date.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pellora {

// The cost of finding token as an in-order subsequence of text, matching each character at its
// first occurrence after the previous match: the first match's position (at most 100) plus
// every character skipped between later matches. Positions count user-perceived characters.
// 0 for an empty token; none when token is not a subsequence of text.
std::optional<int> fuzzySubsequenceCost(QStringView token, QStringView text);

// How well an item matches a query, lower is better; none when it does not match. The query
// must be in search form (normalizedForSearch) and tokens its words. A title equal to the
// query scores 0, a title beginning with it 10; otherwise each token adds 20 (word start) or
// 40 (inside a word) plus its position (at most 100) in the search text, or 200 plus its fuzzy
// cost when it is no substring.
std::optional<int> relevanceScore(const ClipboardItem &item, QStringView normalizedQuery,
                                  const QStringList &tokens);

// The entries to show for a typed query and the filter choices: entries that pass every
// filter and match the query, best first (then pinned first, then the latest copy first,
// then input order). An empty or blank query keeps the input order.
QList<ClipboardItem> filterAndRank(const QList<ClipboardItem> &items, QStringView query,
                                   const ClipboardSearchFilters &filters, Date now);

// The same selection and order as positions in items, for callers that keep the history and
// want no copies of its entries (copying a large history's entries costs more than ranking).
QList<qsizetype> filterAndRankPositions(const QList<ClipboardItem> &items, QStringView query,
                                        const ClipboardSearchFilters &filters, Date now);

// filterAndRankPositions for a query that is typed: each call gives exactly what
// filterAndRankPositions gives, but when the query only extends the previous one (same history
// version, same filters, no earlier date), only the previous matches are looked at, and each
// token's search in an entry goes on where the shorter token's search ended.
class IncrementalSearchRanking {
public:
    IncrementalSearchRanking();
    ~IncrementalSearchRanking();
    IncrementalSearchRanking(IncrementalSearchRanking &&) noexcept;
    IncrementalSearchRanking &operator=(IncrementalSearchRanking &&) noexcept;

    // historyVersion names the contents of items: a different version means other items.
    QList<qsizetype> rank(const QList<ClipboardItem> &items, std::uint64_t historyVersion,
                          QStringView query, const ClipboardSearchFilters &filters, Date now);
    // Forgets the previous ranking.
    void reset();
    // Whether the last rank() went on from the previous one (for tests and benchmarks).
    bool lastRankResumed() const { return m_lastRankResumed; }

private:
    struct Previous;

    bool canResume(std::uint64_t historyVersion, const QString &normalizedQuery,
                   const ClipboardSearchFilters &filters, Date now) const;

    std::unique_ptr<Previous> m_previous;
    bool m_lastRankResumed = false;
    // Per entry of the history version below, found out when first needed: the title's
    // search form, and whether the search text is made of one-unit characters only.
    enum class TextForm : char { unknown, oneUnitCharacters, other };
    std::uint64_t m_cacheVersion = 0;
    std::vector<std::optional<QString>> m_normalizedTitles;
    std::vector<TextForm> m_simpleTexts;
};

} // namespace pellora
