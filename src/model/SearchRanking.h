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

// One entry a ranking kept, with its sort keys beside it, so that ordering reads one small
// array instead of the entries spread over memory.
struct RankedEntry {
    Date lastCopiedAt;
    std::int32_t score = 0;
    std::uint32_t position : 31 = 0;
    std::uint32_t isPinned : 1 = 0;
};

// The positions a ranking kept, read in their order. Only as much of the order is settled as
// is read: the first screenful costs time proportional to the number of matches, and the rest
// is put in order when it is first read. Copies share the entries and the settled order;
// reading settles it, so one thread reads at a time.
class RankedPositions {
public:
    RankedPositions() = default;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // How many of the positions, all at the front, are pinned entries when the pinned ones
    // come first; 0 otherwise.
    qsizetype pinnedCount() const { return m_pinnedCount; }
    qsizetype at(qsizetype index) const;
    QList<qsizetype> toList() const;

private:
    friend class IncrementalSearchRanking;
    struct Order;

    // entries in input order. byScore: best first (lower score, then pinned, then the latest
    // copy, then input order), else input order. pinnedFirst: the pinned entries before the
    // others, each group in that order, and at most unpinnedLimit of the others.
    RankedPositions(std::vector<RankedEntry> entries, bool byScore, bool pinnedFirst,
                    qsizetype unpinnedLimit);

    std::shared_ptr<Order> m_order;
    qsizetype m_size = 0;
    qsizetype m_pinnedCount = 0;
};

// filterAndRankPositions for a query that is typed: each call gives exactly what
// filterAndRankPositions gives, but when the query only extends the previous one (same history
// version, same filters, no earlier date), only the previous matches are looked at, and each
// token's search in an entry goes on where the shorter token's search ended. The rankings of
// the shorter queries typed on the way are kept, so that erasing letters gives them back
// without a search.
class IncrementalSearchRanking {
public:
    IncrementalSearchRanking();
    ~IncrementalSearchRanking();
    IncrementalSearchRanking(IncrementalSearchRanking &&) noexcept;
    IncrementalSearchRanking &operator=(IncrementalSearchRanking &&) noexcept;

    // historyVersion names the contents of items: a different version means other items.
    QList<qsizetype> rank(const QList<ClipboardItem> &items, std::uint64_t historyVersion,
                          QStringView query, const ClipboardSearchFilters &filters, Date now);
    // The same selection as the picker shows it: the pinned entries first, then at most
    // unpinnedLimit of the others, each group in the order rank() gives.
    RankedPositions rankPinnedFirst(const QList<ClipboardItem> &items,
                                    std::uint64_t historyVersion, QStringView query,
                                    const ClipboardSearchFilters &filters, Date now,
                                    qsizetype unpinnedLimit);
    // Forgets the previous rankings.
    void reset();
    // Whether the last rank() went on from the previous one (for tests and benchmarks).
    bool lastRankResumed() const { return m_lastRankResumed; }

private:
    struct Level;
    class TitleForms;

    RankedPositions ranked(const QList<ClipboardItem> &items, std::uint64_t historyVersion,
                           QStringView query, const ClipboardSearchFilters &filters, Date now,
                           bool pinnedFirst, qsizetype unpinnedLimit);
    bool canResume(std::uint64_t historyVersion, const QString &normalizedQuery,
                   const ClipboardSearchFilters &filters, Date now) const;
    // The kept level ranked for exactly this query, dropping the levels above it; null when
    // none is kept. Sets m_lastRankResumed.
    const Level *restoredLevel(std::uint64_t historyVersion, const QString &normalizedQuery,
                               const ClipboardSearchFilters &filters, Date now);
    void pushLevel(std::unique_ptr<Level> level);

    // The rankings of the typed query and of the shorter ones it was typed through, shortest
    // first; each one extends the one below it.
    std::vector<std::unique_ptr<Level>> m_levels;
    bool m_lastRankResumed = false;
    std::unique_ptr<TitleForms> m_titleForms;
};

} // namespace pellora
