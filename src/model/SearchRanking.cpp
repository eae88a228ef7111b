#include "model/SearchRanking.h"

#include "model/SearchNormalization.h"
#include "platform/text/Text.h"

#include <QHash>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <limits>
#include <vector>

namespace pellora {

namespace {

constexpr int positionCap = 100;

// Below U+0300 every code unit is a user-perceived character of its own, except CR before LF:
// no combining marks, no surrogates, nothing that joins. Search texts are nearly always made
// of these, and then positions and matches need no grapheme breaking.
bool joinsOrSplits(char16_t unit)
{
    return unit >= 0x0300 || unit == u'\r';
}

// Sixteen bytes of code units as one vector: eight UTF-16 code units or sixteen Latin-1 ones.
template <typename Unit> struct CodeUnitLanesOf;
template <> struct CodeUnitLanesOf<char16_t> {
    using Lane = std::uint16_t;
    using Lanes = Lane __attribute__((vector_size(16)));
};
template <> struct CodeUnitLanesOf<unsigned char> {
    using Lane = std::uint8_t;
    using Lanes = Lane __attribute__((vector_size(16)));
};

template <typename Lanes> bool anyLane(Lanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

template <typename Unit> typename CodeUnitLanesOf<Unit>::Lanes loadLanes(const Unit *units)
{
    typename CodeUnitLanesOf<Unit>::Lanes lanes;
    std::memcpy(&lanes, units, sizeof lanes);
    return lanes;
}

template <typename Unit>
bool matchesAt(const Unit *units, const Unit *wanted, qsizetype length)
{
    for (qsizetype i = length - 1; i > 0; --i) {
        if (units[i] != wanted[i])
            return false;
    }
    return units[0] == wanted[0];
}

// The first occurrence of wanted (length > 0) in units, -1 when absent. As many start
// positions as a vector holds are tested at once against the first and last code units, and
// only the positions where both agree are compared in full. The loads do not depend on what
// earlier loads found, so the processor can fetch a text that is not in its caches at full
// speed.
template <typename Unit>
qsizetype firstOccurrence(const Unit *units, qsizetype size, const Unit *wanted, qsizetype length)
{
    using Lanes = typename CodeUnitLanesOf<Unit>::Lanes;
    constexpr int laneCount = int(sizeof(Lanes) / sizeof(Unit));
    using Lane = typename CodeUnitLanesOf<Unit>::Lane;
    const qsizetype lastStart = size - length;
    const Lanes first = Lanes{} + Lane(wanted[0]);
    const Lanes last = Lanes{} + Lane(wanted[length - 1]);
    qsizetype start = 0;
    for (; start + laneCount - 1 <= lastStart; start += laneCount) {
        const auto candidates = (loadLanes(units + start) == first) &
                                (loadLanes(units + start + length - 1) == last);
        if (!anyLane(candidates))
            continue;
        for (int lane = 0; lane < laneCount; ++lane) {
            if (candidates[lane] && matchesAt(units + start + lane, wanted, length))
                return start + lane;
        }
    }
    for (; start <= lastStart; ++start) {
        if (units[start] == wanted[0] && matchesAt(units + start, wanted, length))
            return start;
    }
    return -1;
}

const unsigned char *latin1Units(QLatin1StringView text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() <= 0xFF; });
}

// Finds the first occurrence of one non-empty token by code units, in a search text held in
// UTF-16 or in Latin-1.
class TokenSearcher {
public:
    explicit TokenSearcher(QStringView token)
        : m_token(token)
        , m_isOneCharacterPerCodeUnit(isOneCodeUnitPerCharacter(token))
        , m_fitsLatin1(fitsLatin1(token))
        , m_latin1Token(m_fitsLatin1 ? token.toLatin1() : QByteArray())
    {
    }

    QStringView token() const { return m_token; }
    bool tokenIsOneCharacterPerCodeUnit() const { return m_isOneCharacterPerCodeUnit; }

    // -1 when absent; an empty token is never found as a substring.
    qsizetype indexIn(QStringView text) const
    {
        if (m_token.isEmpty())
            return -1;
        return firstOccurrence(text.utf16(), text.size(), m_token.utf16(), m_token.size());
    }
    // A token with a code unit above U+00FF is in no Latin-1 text.
    qsizetype indexIn(QLatin1StringView text) const
    {
        if (m_token.isEmpty() || !m_fitsLatin1)
            return -1;
        const QLatin1StringView token(m_latin1Token);
        return firstOccurrence(latin1Units(text), text.size(), latin1Units(token), token.size());
    }

private:
    QStringView m_token;
    bool m_isOneCharacterPerCodeUnit;
    bool m_fitsLatin1;
    QByteArray m_latin1Token;
};

// Calls search(text) with an entry's search text as it is held, a QLatin1StringView or a
// QStringView. The Latin-1 forms of the steps below take for granted that each code unit is a
// character of its own: the rare Latin-1 text of which that is not true (one with a CR) is
// searched in UTF-16.
template <typename Search> auto withSearchText(const SearchText &text, Search &&search)
{
    if (!text.isLatin1())
        return search(text.utf16());
    if (text.isOneCodeUnitPerCharacter())
        return search(text.latin1());
    const QString wide = text.toString();
    return search(QStringView(wide));
}

// The number of user-perceived characters before offset, at most cap. textIsSimple: the whole
// text is known to be one character per code unit.
int cappedCharacterPosition(QStringView text, qsizetype offset, int cap, bool textIsSimple)
{
    const QStringView prefix = text.first(offset);
    if (textIsSimple || isOneCodeUnitPerCharacter(prefix))
        return int(std::min<qsizetype>(offset, cap));
    if (text::leadingGraphemes(prefix, cap).size() < prefix.size())
        return cap;
    return int(text::graphemeCount(prefix));
}

// A Latin-1 text is searched as such only when each code unit is a character (withSearchText).
int cappedCharacterPosition(QLatin1StringView, qsizetype offset, int cap, bool)
{
    return int(std::min<qsizetype>(offset, cap));
}

bool isPrecededByWhitespace(QLatin1StringView text, qsizetype offset)
{
    return text::isWhiteSpace(text.at(offset - 1).unicode());
}

bool isPrecededByWhitespace(QStringView text, qsizetype offset)
{
    const QStringView prefix = text.first(offset);
    const char16_t previous = prefix.back().unicode();
    if (!joinsOrSplits(previous))
        return text::isWhiteSpace(previous);
    const std::vector<QStringView> clusters = text::graphemeClusters(prefix);
    return text::isWhiteSpaceCharacter(clusters.back());
}

// The greedy match over sequences of characters (clusters) that compare with ==.
std::optional<int> greedySubsequenceCost(const std::vector<QStringView> &token,
                                         const std::vector<QStringView> &text)
{
    std::size_t position = 0;
    std::optional<std::size_t> previousMatch;
    int cost = 0;
    for (QStringView wanted : token) {
        while (position < text.size() && text[position] != wanted)
            ++position;
        if (position == text.size())
            return std::nullopt;
        if (previousMatch)
            cost += int(position - *previousMatch - 1);
        else
            cost = int(std::min<std::size_t>(position, positionCap));
        previousMatch = position;
        ++position;
    }
    return cost;
}

// The greedy match by code units, for a token whose code units are characters. Each next
// occurrence is found with a vectorized scan. Only valid for the text when the code units it
// walked, and the one after the last match, are characters too: lastExamined tells how far.
struct CodeUnitMatch {
    std::optional<int> cost;
    qsizetype lastExamined = 0;
    qsizetype lastMatch = -1;
};

// The first occurrence of unit at or after from, -1 when absent.
qsizetype indexOfUnit(QStringView text, QChar unit, qsizetype from)
{
    return text.indexOf(unit, from);
}

qsizetype indexOfUnit(QLatin1StringView text, QChar unit, qsizetype from)
{
    if (unit.unicode() > 0xFF || from >= text.size())
        return -1;
    const void *found =
        std::memchr(text.data() + from, unit.unicode(), std::size_t(text.size() - from));
    return found ? static_cast<const char *>(found) - text.data() : -1;
}

template <typename Text> CodeUnitMatch greedyCodeUnitCost(QStringView token, Text text)
{
    qsizetype position = 0;
    qsizetype previousMatch = 0;
    int cost = 0;
    for (qsizetype k = 0; k < token.size(); ++k) {
        position = indexOfUnit(text, token[k], position);
        if (position < 0)
            return {std::nullopt, text.size()};
        cost += k == 0 ? int(std::min<qsizetype>(position, positionCap))
                       : int(position - previousMatch - 1);
        previousMatch = position;
        ++position;
    }
    return {cost, std::min(position + 1, text.size()), previousMatch};
}

// A failed match by code units is a failed match by characters as well: a character equal to
// a one-code-unit character of the token is that code unit.
std::optional<int> subsequenceCost(QStringView token, bool tokenIsOneCharacterPerCodeUnit,
                                   QStringView text, bool textIsSimple = false)
{
    if (token.isEmpty())
        return 0;
    if (tokenIsOneCharacterPerCodeUnit) {
        const CodeUnitMatch match = greedyCodeUnitCost(token, text);
        if (!match.cost || textIsSimple || isOneCodeUnitPerCharacter(text.first(match.lastExamined)))
            return match.cost;
    }
    return greedySubsequenceCost(text::graphemeClusters(token), text::graphemeClusters(text));
}

// Each code unit of a Latin-1 text searched as such is a character of its own, at most U+00FF
// (withSearchText). A token that is not one character per code unit has a character of a code
// unit above U+00FF or of more than one code unit, or a CR, none of which such a text holds.
std::optional<int> subsequenceCost(QStringView token, bool tokenIsOneCharacterPerCodeUnit,
                                   QLatin1StringView text, bool)
{
    if (token.isEmpty())
        return 0;
    if (!tokenIsOneCharacterPerCodeUnit)
        return std::nullopt;
    return greedyCodeUnitCost(token, text).cost;
}

// The cost of a token found as a substring at offset: 20 at a word start, 40 inside a word,
// plus its capped position.
template <typename Text> int substringCost(Text searchIndex, qsizetype found, bool textIsSimple)
{
    const int start = (found == 0 || isPrecededByWhitespace(searchIndex, found)) ? 20 : 40;
    return start + cappedCharacterPosition(searchIndex, found, positionCap, textIsSimple);
}

template <typename Text>
std::optional<int> tokenCost(const TokenSearcher &searcher, Text searchIndex, bool textIsSimple)
{
    const qsizetype found = searcher.indexIn(searchIndex);
    if (found >= 0)
        return substringCost(searchIndex, found, textIsSimple);
    const std::optional<int> fuzzy = subsequenceCost(
        searcher.token(), searcher.tokenIsOneCharacterPerCodeUnit(), searchIndex, textIsSimple);
    if (!fuzzy)
        return std::nullopt;
    return 200 + *fuzzy;
}

bool foldsTheTurkicWay(const QLocale &locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

// False only when the title's search form certainly neither equals nor begins with the
// (non-empty) normalized query, judged from the title's first character without normalizing
// the whole title: an ASCII character normalizes to its lower case alone, except under Turkic
// folding. Anything else (accents, ignorable characters) needs the full normalization.
bool titleMayMatchQuery(QStringView title, QStringView normalizedQuery, bool turkic)
{
    if (normalizedQuery.isEmpty() || turkic)
        return true;
    for (QChar unit : title) {
        if (text::isWhiteSpace(unit.unicode()))
            continue;
        if (unit.unicode() >= 0x80)
            return true;
        return unit.toLower() == normalizedQuery.front();
    }
    return true;
}

// The title's search form compared with a non-empty normalized query, for an ASCII title
// under a locale without Turkic folding: 0 when equal, 10 when the title's form begins with
// the query, none otherwise. Nothing is built: the form is walked as far as it agrees.
std::optional<int> asciiTitleScore(QStringView title, QStringView normalizedQuery)
{
    qsizetype matched = 0;
    bool longer = false;
    forEachAsciiSearchFormUnit(title, [&](char16_t unit) {
        if (matched == normalizedQuery.size()) {
            longer = true;
            return false;
        }
        if (normalizedQuery[matched] != unit)
            return false;
        ++matched;
        return true;
    });
    if (matched < normalizedQuery.size())
        return std::nullopt;
    return longer ? 10 : 0;
}

// What one query needs for every item, prepared once.
struct PreparedQuery {
    QString normalized;
    QStringList tokens;
    std::vector<TokenSearcher> searchers; // point into tokens
    bool turkic = false;

    PreparedQuery(QString normalizedQuery, QStringList queryTokens)
        : normalized(std::move(normalizedQuery))
        , tokens(std::move(queryTokens))
        , turkic(foldsTheTurkicWay(QLocale()))
    {
        searchers.reserve(std::size_t(tokens.size()));
        for (const QString &token : std::as_const(tokens))
            searchers.emplace_back(token);
    }
    PreparedQuery(const PreparedQuery &) = delete;
    PreparedQuery &operator=(const PreparedQuery &) = delete;

    // 0 when the title's search form is the query, 10 when it begins with it. normalizedTitle
    // gives the title's search form (a QString); it is asked only when the title may match and
    // its form cannot be walked without building it.
    template <typename NormalizedTitle>
    std::optional<int> titleScore(const ClipboardItem &item,
                                  NormalizedTitle &&normalizedTitle) const
    {
        if (!titleMayMatchQuery(item.title(), normalized, turkic))
            return std::nullopt;
        if (item.titleIsAscii() && !turkic && !normalized.isEmpty())
            return asciiTitleScore(item.title(), normalized);
        const QString title = normalizedTitle();
        if (title == normalized)
            return 0;
        if (title.startsWith(normalized))
            return 10;
        return std::nullopt;
    }

    std::optional<int> titleScore(const ClipboardItem &item) const
    {
        return titleScore(item, [&] { return normalizedForSearch(item.title()); });
    }

    std::optional<int> score(const ClipboardItem &item) const
    {
        if (const std::optional<int> title = titleScore(item))
            return title;
        return tokenScore(item);
    }

    // The sum of the tokens' costs; none when one does not match.
    std::optional<int> tokenScore(const ClipboardItem &item) const
    {
        const bool textIsSimple = item.searchIndexIsOneCodeUnitPerCharacter();
        return withSearchText(item.searchIndex(), [&](auto text) -> std::optional<int> {
            int total = 0;
            for (const TokenSearcher &searcher : searchers) {
                const std::optional<int> cost = tokenCost(searcher, text, textIsSimple);
                if (!cost)
                    return std::nullopt;
                total += *cost;
            }
            return total;
        });
    }
};

RankedEntry rankedEntry(const ClipboardItem &item, qsizetype position, int score)
{
    RankedEntry entry;
    entry.lastCopiedAt = item.lastCopiedAt();
    entry.score = score;
    entry.position = std::uint32_t(position);
    entry.isPinned = item.isPinned() ? 1 : 0;
    return entry;
}

bool passesFilters(const ClipboardItem &item, const ClipboardSearchFilters &filters,
                   std::optional<Date> oldestAllowed)
{
    if (filters.kind && *filters.kind != item.kind())
        return false;
    if (const std::optional<QString> &source = filters.sourceApplicationBundleIdentifier) {
        const std::optional<QString> &itemSource = item.sourceApplicationBundleIdentifier();
        if (*source == unknownSourceApplicationID ? itemSource.has_value() : itemSource != *source)
            return false;
    }
    if (oldestAllowed && item.lastCopiedAt() < *oldestAllowed)
        return false;
    switch (filters.pinned) {
    case ClipboardPinnedFilter::any:
        return true;
    case ClipboardPinnedFilter::pinned:
        return item.isPinned();
    case ClipboardPinnedFilter::unpinned:
        return !item.isPinned();
    }
    return true;
}

std::optional<Date> oldestAllowedDate(const ClipboardSearchFilters &filters, Date now)
{
    if (const std::optional<double> age = maximumAge(filters.age))
        return now.adding(-*age);
    return std::nullopt;
}

// Best first: lower score, then pinned, then the latest copy, then input order. The input
// order as the last key makes the order total, so an unstable sort gives the stable order.
bool isRankedBefore(const RankedEntry &a, const RankedEntry &b)
{
    if (a.score != b.score)
        return a.score < b.score;
    if (a.isPinned != b.isPinned)
        return a.isPinned;
    if (a.lastCopiedAt != b.lastCopiedAt)
        return a.lastCopiedAt > b.lastCopiedAt;
    return a.position < b.position;
}

// Best first, or without a query the input order.
QList<qsizetype> positionsInRankOrder(std::vector<RankedEntry> kept, bool sortsByScore)
{
    if (sortsByScore)
        std::sort(kept.begin(), kept.end(), isRankedBefore);
    QList<qsizetype> positions;
    positions.reserve(qsizetype(kept.size()));
    for (const RankedEntry &ranked : kept)
        positions.append(ranked.position);
    return positions;
}

// How far one token of the query got in one entry's search text, for a search text and a
// token whose code units are characters: the first occurrence, or, when there is none, the
// greedy in-order match of its characters with the position of the last one matched.
// Positions fit 32 bits: longer texts are not resumed.
struct TokenProgress {
    std::int32_t found = -1;
    std::int32_t fuzzyEnd = -1;
    std::int32_t fuzzyCost = 0;
    std::int32_t cost = 0;
};

constexpr qsizetype longestResumableText = std::numeric_limits<std::int32_t>::max();

template <typename Text>
std::optional<TokenProgress> startFuzzyProgress(QStringView token, Text text)
{
    const CodeUnitMatch match = greedyCodeUnitCost(token, text);
    if (!match.cost)
        return std::nullopt;
    return TokenProgress{-1, std::int32_t(match.lastMatch), *match.cost, 200 + *match.cost};
}

template <typename Text>
std::optional<TokenProgress> startProgress(const TokenSearcher &searcher, Text text)
{
    const qsizetype found = searcher.indexIn(text);
    if (found >= 0)
        return TokenProgress{std::int32_t(found), -1, 0, substringCost(text, found, true)};
    return startFuzzyProgress(searcher.token(), text);
}

// The progress of a token that grew by the code units after oldLength. Its first occurrence,
// if any, is an occurrence of the shorter token, so no earlier than that one's; and a shorter
// token that was no substring leaves none for the longer one, whose greedy match goes on
// where the shorter one's ended.
template <typename Text>
std::optional<TokenProgress> extendProgress(TokenProgress progress, const TokenSearcher &searcher,
                                            qsizetype oldLength, Text text)
{
    if (progress.found >= 0) {
        const qsizetype again = searcher.indexIn(text.sliced(progress.found));
        if (again < 0)
            return startFuzzyProgress(searcher.token(), text);
        progress.found += std::int32_t(again);
        progress.cost = substringCost(text, progress.found, true);
        return progress;
    }
    for (QChar unit : searcher.token().sliced(oldLength)) {
        const qsizetype position = indexOfUnit(text, unit, progress.fuzzyEnd + 1);
        if (position < 0)
            return std::nullopt;
        progress.fuzzyCost += std::int32_t(position - progress.fuzzyEnd - 1);
        progress.fuzzyEnd = std::int32_t(position);
    }
    progress.cost = 200 + progress.fuzzyCost;
    return progress;
}

// Asks the processor to start fetching the beginning of an entry's search text that is read a
// few entries later: the texts lie all over the heap, and waiting for each one's first cache
// lines is what a scan over a large history spends most of its time on.
void prefetchSearchText(const ClipboardItem &item)
{
    const char *text = item.searchIndex().heldBytes().data();
    const qsizetype bytes = item.searchIndex().heldBytes().size();
    for (qsizetype offset = 0; offset < std::min<qsizetype>(bytes, 256); offset += 64)
        __builtin_prefetch(text + offset);
}

// How many entries ahead the search texts are fetched.
constexpr qsizetype prefetchDistance = 6;

// Calls visit(item, position) for each entry at [begin, end) that passes the filters, with the
// search texts fetched ahead.
template <typename Visit>
void forEachPassingEntry(const QList<ClipboardItem> &items, std::size_t begin, std::size_t end,
                         const ClipboardSearchFilters &filters, std::optional<Date> oldestAllowed,
                         Visit visit)
{
    for (std::size_t position = begin; position < end; ++position) {
        if (position + prefetchDistance < end)
            prefetchSearchText(items.at(qsizetype(position + prefetchDistance)));
        const ClipboardItem &item = items.at(qsizetype(position));
        if (passesFilters(item, filters, oldestAllowed))
            visit(item, qsizetype(position));
    }
}

// What a ranking kept of a run of entries, in input order.
struct KeptRun {
    std::vector<RankedEntry> kept;
    // Per kept entry: whether its token progress was recorded (a search text and a query of
    // one-unit characters, and a score that did not come from the title).
    std::vector<bool> resumable;
    // One TokenProgress per token per kept entry.
    std::vector<TokenProgress> progress;

    void reserve(std::size_t entries, std::size_t tokenCount)
    {
        kept.reserve(entries);
        resumable.reserve(entries);
        progress.reserve(entries * tokenCount);
    }

    void keep(RankedEntry entry, bool isResumable, const std::vector<TokenProgress> &itemProgress)
    {
        kept.push_back(entry);
        resumable.push_back(isResumable);
        if (isResumable)
            progress.insert(progress.end(), itemProgress.begin(), itemProgress.end());
        else
            progress.resize(progress.size() + itemProgress.size());
    }

    std::size_t bytes() const
    {
        return kept.size() * sizeof(RankedEntry) + resumable.size() / 8 +
               progress.size() * sizeof(TokenProgress);
    }

    // The runs one after the other, in exactly the room they need.
    static KeptRun joined(std::vector<KeptRun> runs, std::size_t tokenCount)
    {
        if (runs.size() == 1) {
            KeptRun whole = std::move(runs.front());
            whole.kept.shrink_to_fit();
            whole.progress.shrink_to_fit();
            return whole;
        }
        std::size_t entries = 0;
        for (const KeptRun &run : runs)
            entries += run.kept.size();
        KeptRun whole;
        whole.reserve(entries, tokenCount);
        for (const KeptRun &run : runs) {
            whole.kept.insert(whole.kept.end(), run.kept.begin(), run.kept.end());
            whole.resumable.insert(whole.resumable.end(), run.resumable.begin(),
                                   run.resumable.end());
            whole.progress.insert(whole.progress.end(), run.progress.begin(), run.progress.end());
        }
        return whole;
    }
};

// Below this many entries per thread, ranking on one thread is quicker than starting others.
constexpr std::size_t shortestRunOnItsOwnThread = 8192;
constexpr std::size_t mostThreads = 4;

// Ranks entries [0, count) as runs, rankRun(begin, end, run) for each: on several threads at
// once for a large history (the scan waits on memory, and several cores have more of it on
// its way at a time), on the calling thread alone for a small one. The runs come back in
// order; an exception of any run is thrown here.
template <typename RankRun> std::vector<KeptRun> keptInRuns(std::size_t count, RankRun rankRun)
{
    const std::size_t threads = std::clamp<std::size_t>(
        count / shortestRunOnItsOwnThread, 1,
        std::min<std::size_t>(mostThreads, std::max(1u, std::thread::hardware_concurrency())));
    std::vector<KeptRun> runs(threads);
    const auto boundary = [&](std::size_t run) { return count * run / threads; };
    std::vector<std::future<void>> others;
    for (std::size_t run = 1; run < threads; ++run)
        others.push_back(std::async(std::launch::async, [&, run] {
            rankRun(boundary(run), boundary(run + 1), runs[run]);
        }));
    rankRun(0, boundary(1), runs[0]);
    for (std::future<void> &other : others)
        other.get();
    return runs;
}

// The kept rankings of erased letters are given back while they take no more than this.
constexpr std::size_t keptLevelsBudgetBytes = std::size_t(32) << 20;

} // namespace

// The order of a ranking's entries, settled from the front as far as it is read.
struct RankedPositions::Order {
    std::vector<RankedEntry> entries;
    std::size_t settled = 0;
    bool byScore = true;
    bool pinnedFirst = false;

    bool isBefore(const RankedEntry &a, const RankedEntry &b) const
    {
        if (pinnedFirst && a.isPinned != b.isPinned)
            return a.isPinned;
        return byScore ? isRankedBefore(a, b) : a.position < b.position;
    }

    // Puts entries[0...index] in their final places: the next run of the best remaining
    // entries is picked out (linear in what remains) and sorted, each run at least as long as
    // everything settled before, so that reading the whole list costs one sort.
    void settleThrough(std::size_t index)
    {
        if (index < settled)
            return;
        const auto before = [this](const RankedEntry &a, const RankedEntry &b) {
            return isBefore(a, b);
        };
        const std::size_t end =
            std::min(entries.size(), std::max({index + 1, settled * 2, std::size_t(64)}));
        const auto first = entries.begin() + std::ptrdiff_t(settled);
        const auto last = entries.begin() + std::ptrdiff_t(end);
        if (end < entries.size())
            std::nth_element(first, last, entries.end(), before);
        std::sort(first, last, before);
        settled = end;
    }
};

RankedPositions::RankedPositions(std::vector<RankedEntry> entries, bool byScore,
                                 bool pinnedFirst, qsizetype unpinnedLimit)
    : m_order(std::make_shared<Order>())
{
    Order &order = *m_order;
    order.entries = std::move(entries);
    order.byScore = byScore;
    order.pinnedFirst = pinnedFirst;
    const qsizetype total = qsizetype(order.entries.size());
    if (!pinnedFirst) {
        m_size = std::min(total, unpinnedLimit);
    } else {
        m_pinnedCount = std::count_if(order.entries.begin(), order.entries.end(),
                                      [](const RankedEntry &entry) { return entry.isPinned; });
        m_size = m_pinnedCount + std::min(total - m_pinnedCount, unpinnedLimit);
    }
    if (!byScore) {
        // Input order already, but for the pinned entries coming first.
        if (pinnedFirst)
            std::stable_partition(order.entries.begin(), order.entries.end(),
                                  [](const RankedEntry &entry) { return entry.isPinned; });
        order.settled = order.entries.size();
    }
}

qsizetype RankedPositions::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_size);
    m_order->settleThrough(std::size_t(index));
    return m_order->entries[std::size_t(index)].position;
}

QList<qsizetype> RankedPositions::toList() const
{
    QList<qsizetype> positions;
    if (m_size == 0)
        return positions;
    m_order->settleThrough(std::size_t(m_size - 1));
    positions.reserve(m_size);
    for (qsizetype index = 0; index < m_size; ++index)
        positions.append(m_order->entries[std::size_t(index)].position);
    return positions;
}

// One ranking of a query: what it kept, with each kept entry's progress per token.
struct IncrementalSearchRanking::Level {
    std::uint64_t historyVersion = 0;
    QString normalizedQuery;
    QStringList tokens;
    ClipboardSearchFilters filters;
    Date now;
    KeptRun run;

    std::size_t bytes() const { return run.bytes(); }
};

// The search forms of titles that need the full normalization (not ASCII, or folded the
// Turkic way), kept by clip id while the title stays the same text. Ranking threads share it.
class IncrementalSearchRanking::TitleForms {
public:
    QString normalizedTitle(const ClipboardItem &item)
    {
        const std::lock_guard lock(m_mutex);
        if (!(m_locale == QLocale())) {
            m_locale = QLocale();
            m_forms.clear();
        }
        Form &form = m_forms[item.id()];
        // The same text at the same address: the held copy keeps it from being freed and
        // reused for another text.
        if (form.title.isNull() || form.title.constData() != item.title().constData() ||
            form.title.size() != item.title().size()) {
            form.title = item.title();
            form.normalized = normalizedForSearch(item.title());
        }
        return form.normalized;
    }

    // Forgets the forms of clips long gone once they outnumber the history.
    void trim(qsizetype historySize)
    {
        const std::lock_guard lock(m_mutex);
        if (m_forms.size() > 2 * historySize + 1024)
            m_forms.clear();
    }

private:
    struct Form {
        QString title;
        QString normalized;
    };
    std::mutex m_mutex;
    QLocale m_locale;
    QHash<QUuid, Form> m_forms;
};

std::optional<int> fuzzySubsequenceCost(QStringView token, QStringView text)
{
    return subsequenceCost(token, isOneCodeUnitPerCharacter(token), text);
}

std::optional<int> relevanceScore(const ClipboardItem &item, QStringView normalizedQuery,
                                  const QStringList &tokens)
{
    return PreparedQuery(normalizedQuery.toString(), tokens).score(item);
}

QList<qsizetype> filterAndRankPositions(const QList<ClipboardItem> &items, QStringView query,
                                        const ClipboardSearchFilters &filters, Date now)
{
    QString normalizedQuery = normalizedForSearch(query);
    QStringList tokens = normalizedQuery.split(u' ', Qt::SkipEmptyParts);
    const PreparedQuery prepared(std::move(normalizedQuery), std::move(tokens));

    const std::optional<Date> oldestAllowed = oldestAllowedDate(filters, now);

    const auto rankRun = [&](std::size_t begin, std::size_t end, KeptRun &run) {
        forEachPassingEntry(items, begin, end, filters, oldestAllowed,
                            [&](const ClipboardItem &item, qsizetype position) {
                                if (prepared.tokens.isEmpty())
                                    run.kept.push_back(rankedEntry(item, position, 0));
                                else if (const std::optional<int> score = prepared.score(item))
                                    run.kept.push_back(rankedEntry(item, position, *score));
                            });
    };
    // Without a query there is too little to do per entry to share it out.
    std::vector<KeptRun> runs(1);
    if (prepared.tokens.isEmpty())
        rankRun(0, std::size_t(items.size()), runs.front());
    else
        runs = keptInRuns(std::size_t(items.size()), rankRun);

    return positionsInRankOrder(KeptRun::joined(std::move(runs), 0).kept,
                                !prepared.tokens.isEmpty());
}

IncrementalSearchRanking::IncrementalSearchRanking()
    : m_titleForms(std::make_unique<TitleForms>())
{
}

IncrementalSearchRanking::~IncrementalSearchRanking() = default;
IncrementalSearchRanking::IncrementalSearchRanking(IncrementalSearchRanking &&) noexcept = default;
IncrementalSearchRanking &
IncrementalSearchRanking::operator=(IncrementalSearchRanking &&) noexcept = default;

void IncrementalSearchRanking::reset()
{
    m_levels.clear();
    m_titleForms = std::make_unique<TitleForms>();
}

bool IncrementalSearchRanking::canResume(std::uint64_t historyVersion,
                                         const QString &normalizedQuery,
                                         const ClipboardSearchFilters &filters, Date now) const
{
    // A query of one-unit characters: no character of the extension can join the last one
    // of the old query into a character of its own.
    if (m_levels.empty())
        return false;
    const Level &previous = *m_levels.back();
    return previous.historyVersion == historyVersion && !previous.tokens.isEmpty() &&
           previous.filters == filters && now >= previous.now &&
           normalizedQuery.startsWith(previous.normalizedQuery) &&
           isOneCodeUnitPerCharacter(normalizedQuery);
}

const IncrementalSearchRanking::Level *
IncrementalSearchRanking::restoredLevel(std::uint64_t historyVersion,
                                        const QString &normalizedQuery,
                                        const ClipboardSearchFilters &filters, Date now)
{
    // What a level kept depends on the date only through the age filter.
    const bool datesMatter = maximumAge(filters.age).has_value();
    for (std::size_t index = m_levels.size(); index-- > 0;) {
        const Level &level = *m_levels[index];
        if (level.historyVersion != historyVersion || level.filters != filters)
            return nullptr;
        if (level.normalizedQuery.size() < normalizedQuery.size())
            return nullptr;
        if (level.normalizedQuery == normalizedQuery && (!datesMatter || level.now == now)) {
            // The same query as the last one (a trailing space) goes on from it; an earlier
            // one gives back what it kept.
            m_lastRankResumed = index + 1 == m_levels.size();
            m_levels.resize(index + 1);
            return m_levels.back().get();
        }
    }
    return nullptr;
}

void IncrementalSearchRanking::pushLevel(std::unique_ptr<Level> level)
{
    // The same query again (at a later date under an age filter) replaces its level.
    if (!m_levels.empty() && m_levels.back()->normalizedQuery == level->normalizedQuery)
        m_levels.pop_back();
    m_levels.push_back(std::move(level));
    std::size_t bytes = 0;
    for (const std::unique_ptr<Level> &kept : m_levels)
        bytes += kept->bytes();
    std::size_t dropped = 0;
    while (bytes > keptLevelsBudgetBytes && dropped + 1 < m_levels.size())
        bytes -= m_levels[dropped++]->bytes();
    m_levels.erase(m_levels.begin(), m_levels.begin() + std::ptrdiff_t(dropped));
}

QList<qsizetype> IncrementalSearchRanking::rank(const QList<ClipboardItem> &items,
                                                std::uint64_t historyVersion, QStringView query,
                                                const ClipboardSearchFilters &filters, Date now)
{
    return ranked(items, historyVersion, query, filters, now, false, items.size()).toList();
}

RankedPositions IncrementalSearchRanking::rankPinnedFirst(const QList<ClipboardItem> &items,
                                                          std::uint64_t historyVersion,
                                                          QStringView query,
                                                          const ClipboardSearchFilters &filters,
                                                          Date now, qsizetype unpinnedLimit)
{
    return ranked(items, historyVersion, query, filters, now, true, unpinnedLimit);
}

RankedPositions IncrementalSearchRanking::ranked(const QList<ClipboardItem> &items,
                                                 std::uint64_t historyVersion, QStringView query,
                                                 const ClipboardSearchFilters &filters, Date now,
                                                 bool pinnedFirst, qsizetype unpinnedLimit)
{
    QString normalizedQuery = normalizedForSearch(query);
    QStringList tokens = normalizedQuery.split(u' ', Qt::SkipEmptyParts);
    const std::optional<Date> oldestAllowed = oldestAllowedDate(filters, now);
    m_lastRankResumed = false;
    m_titleForms->trim(items.size());

    if (tokens.isEmpty()) {
        // Input order: only the entries that can be shown are taken.
        m_levels.clear();
        std::vector<RankedEntry> kept;
        qsizetype unpinnedTaken = 0;
        for (qsizetype position = 0; position < items.size(); ++position) {
            const ClipboardItem &item = items.at(position);
            const bool counted = !pinnedFirst || !item.isPinned();
            if (counted && unpinnedTaken >= unpinnedLimit)
                continue;
            if (!passesFilters(item, filters, oldestAllowed))
                continue;
            kept.push_back(rankedEntry(item, position, 0));
            if (counted)
                ++unpinnedTaken;
        }
        return RankedPositions(std::move(kept), false, pinnedFirst, unpinnedLimit);
    }

    if (const Level *level = restoredLevel(historyVersion, normalizedQuery, filters, now))
        return RankedPositions(level->run.kept, true, pinnedFirst, unpinnedLimit);

    m_lastRankResumed = canResume(historyVersion, normalizedQuery, filters, now);
    if (!m_lastRankResumed)
        m_levels.clear();
    auto next = std::make_unique<Level>();
    next->historyVersion = historyVersion;
    next->normalizedQuery = normalizedQuery;
    next->tokens = tokens;
    next->filters = filters;
    next->now = now;
    const PreparedQuery prepared(std::move(normalizedQuery), std::move(tokens));
    const std::size_t tokenCount = std::size_t(prepared.tokens.size());
    const bool queryIsSimple = isOneCodeUnitPerCharacter(prepared.normalized);

    const auto isResumableText = [&](const ClipboardItem &item) {
        return queryIsSimple && item.searchIndexIsOneCodeUnitPerCharacter() &&
               item.searchIndex().size() <= longestResumableText;
    };
    TitleForms &titleForms = *m_titleForms;
    // Scores an entry from scratch, recording its progress in itemProgress when it can be
    // resumed later.
    const auto scoreAfresh = [&](const ClipboardItem &item, TokenProgress *itemProgress,
                                 bool &resumable) {
        resumable = false;
        if (const std::optional<int> title = prepared.titleScore(
                item, [&] { return titleForms.normalizedTitle(item); }))
            return title;
        if (!isResumableText(item))
            return prepared.tokenScore(item);
        return withSearchText(item.searchIndex(), [&](auto text) {
            int total = 0;
            for (std::size_t i = 0; i < tokenCount; ++i) {
                const std::optional<TokenProgress> progress =
                    startProgress(prepared.searchers[i], text);
                if (!progress)
                    return std::optional<int>();
                itemProgress[i] = *progress;
                total += progress->cost;
            }
            resumable = true;
            return std::optional<int>(total);
        });
    };

    std::vector<KeptRun> runs;
    if (!m_lastRankResumed) {
        runs = keptInRuns(std::size_t(items.size()), [&](std::size_t begin, std::size_t end,
                                                         KeptRun &run) {
            std::vector<TokenProgress> itemProgress(tokenCount);
            run.reserve(end - begin, tokenCount);
            forEachPassingEntry(items, begin, end, filters, oldestAllowed,
                                [&](const ClipboardItem &item, qsizetype position) {
                                    bool resumable = false;
                                    if (const std::optional<int> score =
                                            scoreAfresh(item, itemProgress.data(), resumable))
                                        run.keep(rankedEntry(item, position, *score), resumable,
                                                 itemProgress);
                                });
        });
    } else {
        // The new tokens: the old ones but the last unchanged, the last one equal or longer,
        // then any further ones.
        const Level &previous = *m_levels.back();
        const std::size_t oldCount = std::size_t(previous.tokens.size());
        const std::size_t lastOld = oldCount - 1;
        const bool lastGrew = prepared.tokens.at(qsizetype(lastOld)) != previous.tokens.last();
        const qsizetype lastOldLength = previous.tokens.last().size();
        const KeptRun &before = previous.run;
        runs = keptInRuns(before.kept.size(), [&](std::size_t begin, std::size_t end,
                                                  KeptRun &run) {
            std::vector<TokenProgress> itemProgress(tokenCount);
            run.reserve(end - begin, tokenCount);
            for (std::size_t k = begin; k < end; ++k) {
                if (k + prefetchDistance < end)
                    prefetchSearchText(items.at(before.kept[k + prefetchDistance].position));
                const qsizetype position = before.kept[k].position;
                const ClipboardItem &item = items.at(position);
                if (!passesFilters(item, filters, oldestAllowed))
                    continue;
                bool resumable = false;
                std::optional<int> score;
                if (!before.resumable[k]) {
                    score = scoreAfresh(item, itemProgress.data(), resumable);
                } else {
                    const TokenProgress *old = before.progress.data() + k * oldCount;
                    std::copy(old, old + lastOld, itemProgress.begin());
                    const bool matched = withSearchText(item.searchIndex(), [&](auto text) {
                        std::optional<TokenProgress> progress = old[lastOld];
                        if (lastGrew)
                            progress = extendProgress(*progress, prepared.searchers[lastOld],
                                                      lastOldLength, text);
                        for (std::size_t i = lastOld; progress && i < tokenCount;) {
                            itemProgress[i] = *progress;
                            if (++i < tokenCount)
                                progress = startProgress(prepared.searchers[i], text);
                        }
                        return progress.has_value();
                    });
                    if (matched) {
                        int total = 0;
                        for (const TokenProgress &tokenProgress : itemProgress)
                            total += tokenProgress.cost;
                        score = total;
                        resumable = true;
                    }
                }
                if (score)
                    run.keep(rankedEntry(item, position, *score), resumable, itemProgress);
            }
        });
    }
    next->run = KeptRun::joined(std::move(runs), tokenCount);

    RankedPositions result(next->run.kept, true, pinnedFirst, unpinnedLimit);
    pushLevel(std::move(next));
    return result;
}

QList<ClipboardItem> filterAndRank(const QList<ClipboardItem> &items, QStringView query,
                                   const ClipboardSearchFilters &filters, Date now)
{
    const QList<qsizetype> positions = filterAndRankPositions(items, query, filters, now);
    QList<ClipboardItem> result;
    result.reserve(positions.size());
    for (qsizetype position : positions)
        result.append(items.at(position));
    return result;
}

} // namespace pellora
