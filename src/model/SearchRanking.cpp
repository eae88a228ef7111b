#include "model/SearchRanking.h"

#include "model/SearchNormalization.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

// Eight code units as one vector.
using CodeUnitLanes = std::uint16_t __attribute__((vector_size(16)));

bool anyLane(CodeUnitLanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

CodeUnitLanes loadLanes(const char16_t *units)
{
    CodeUnitLanes lanes;
    std::memcpy(&lanes, units, sizeof lanes);
    return lanes;
}

bool isOneCharacterPerCodeUnit(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype length = text.size();
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        const CodeUnitLanes lanes = loadLanes(units + i);
        if (anyLane((lanes >= 0x0300) | (lanes == u'\r')))
            return false;
    }
    for (; i < length; ++i) {
        if (joinsOrSplits(units[i]))
            return false;
    }
    return true;
}

// Finds the first occurrence of one non-empty token by code units. Eight start positions are
// tested at once against the token's first and last code units, and only the positions where
// both agree are compared in full. The loads do not depend on what earlier loads found, so the
// processor can fetch a text that is not in its caches at full speed.
class TokenSearcher {
public:
    explicit TokenSearcher(QStringView token)
        : m_token(token)
        , m_isOneCharacterPerCodeUnit(isOneCharacterPerCodeUnit(token))
    {
    }

    QStringView token() const { return m_token; }
    bool tokenIsOneCharacterPerCodeUnit() const { return m_isOneCharacterPerCodeUnit; }

    // -1 when absent; an empty token is never found as a substring.
    qsizetype indexIn(QStringView text) const
    {
        const qsizetype length = m_token.size();
        if (length == 0)
            return -1;
        const qsizetype lastStart = text.size() - length;
        const char16_t *units = text.utf16();
        const char16_t *wanted = m_token.utf16();
        const CodeUnitLanes first = CodeUnitLanes{} + wanted[0];
        const CodeUnitLanes last = CodeUnitLanes{} + wanted[length - 1];
        qsizetype start = 0;
        for (; start + 7 <= lastStart; start += 8) {
            const CodeUnitLanes candidates = (loadLanes(units + start) == first) &
                                             (loadLanes(units + start + length - 1) == last);
            if (!anyLane(candidates))
                continue;
            for (int lane = 0; lane < 8; ++lane) {
                if (candidates[lane] && matchesAt(units + start + lane))
                    return start + lane;
            }
        }
        for (; start <= lastStart; ++start) {
            if (units[start] == wanted[0] && matchesAt(units + start))
                return start;
        }
        return -1;
    }

private:
    bool matchesAt(const char16_t *units) const
    {
        const char16_t *wanted = m_token.utf16();
        for (qsizetype i = m_token.size() - 1; i > 0; --i) {
            if (units[i] != wanted[i])
                return false;
        }
        return units[0] == wanted[0];
    }

    QStringView m_token;
    bool m_isOneCharacterPerCodeUnit;
};

// The number of user-perceived characters before offset, at most cap.
int cappedCharacterPosition(QStringView text, qsizetype offset, int cap)
{
    const QStringView prefix = text.first(offset);
    if (isOneCharacterPerCodeUnit(prefix))
        return int(std::min<qsizetype>(offset, cap));
    if (text::leadingGraphemes(prefix, cap).size() < prefix.size())
        return cap;
    return int(text::graphemeCount(prefix));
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
};

CodeUnitMatch greedyCodeUnitCost(QStringView token, QStringView text)
{
    qsizetype position = 0;
    qsizetype previousMatch = 0;
    int cost = 0;
    for (qsizetype k = 0; k < token.size(); ++k) {
        position = text.indexOf(token[k], position);
        if (position < 0)
            return {std::nullopt, text.size()};
        cost += k == 0 ? int(std::min<qsizetype>(position, positionCap))
                       : int(position - previousMatch - 1);
        previousMatch = position;
        ++position;
    }
    return {cost, std::min(position + 1, text.size())};
}

// A failed match by code units is a failed match by characters as well: a character equal to
// a one-code-unit character of the token is that code unit.
std::optional<int> subsequenceCost(QStringView token, bool tokenIsOneCharacterPerCodeUnit,
                                   QStringView text)
{
    if (token.isEmpty())
        return 0;
    if (tokenIsOneCharacterPerCodeUnit) {
        const CodeUnitMatch match = greedyCodeUnitCost(token, text);
        if (!match.cost || isOneCharacterPerCodeUnit(text.first(match.lastExamined)))
            return match.cost;
    }
    return greedySubsequenceCost(text::graphemeClusters(token), text::graphemeClusters(text));
}

std::optional<int> tokenCost(const TokenSearcher &searcher, QStringView searchIndex)
{
    const qsizetype found = searcher.indexIn(searchIndex);
    if (found >= 0) {
        const int start = (found == 0 || isPrecededByWhitespace(searchIndex, found)) ? 20 : 40;
        return start + cappedCharacterPosition(searchIndex, found, positionCap);
    }
    const std::optional<int> fuzzy =
        subsequenceCost(searcher.token(), searcher.tokenIsOneCharacterPerCodeUnit(), searchIndex);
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

    std::optional<int> score(const ClipboardItem &item) const
    {
        if (titleMayMatchQuery(item.title(), normalized, turkic)) {
            const QString title = normalizedForSearch(item.title());
            if (title == normalized)
                return 0;
            if (title.startsWith(normalized))
                return 10;
        }
        int total = 0;
        for (const TokenSearcher &searcher : searchers) {
            const std::optional<int> cost = tokenCost(searcher, item.searchIndex());
            if (!cost)
                return std::nullopt;
            total += *cost;
        }
        return total;
    }
};

// A kept entry with its sort keys beside it, so sorting reads one small array instead of the
// entries spread over memory.
struct Ranked {
    int score;
    bool isPinned;
    Date lastCopiedAt;
    qsizetype position;
};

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

} // namespace

std::optional<int> fuzzySubsequenceCost(QStringView token, QStringView text)
{
    return subsequenceCost(token, isOneCharacterPerCodeUnit(token), text);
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

    std::optional<Date> oldestAllowed;
    if (const std::optional<double> age = maximumAge(filters.age))
        oldestAllowed = now.adding(-*age);

    std::vector<Ranked> kept;
    kept.reserve(std::min<std::size_t>(std::size_t(items.size()), 256));
    for (qsizetype position = 0; position < items.size(); ++position) {
        const ClipboardItem &item = items.at(position);
        if (!passesFilters(item, filters, oldestAllowed))
            continue;
        if (prepared.tokens.isEmpty()) {
            kept.push_back({0, item.isPinned(), item.lastCopiedAt(), position});
        } else if (const std::optional<int> score = prepared.score(item)) {
            kept.push_back({*score, item.isPinned(), item.lastCopiedAt(), position});
        }
    }

    if (!prepared.tokens.isEmpty()) {
        std::stable_sort(kept.begin(), kept.end(), [](const Ranked &a, const Ranked &b) {
            if (a.score != b.score)
                return a.score < b.score;
            if (a.isPinned != b.isPinned)
                return a.isPinned;
            return a.lastCopiedAt > b.lastCopiedAt;
        });
    }

    QList<qsizetype> positions;
    positions.reserve(qsizetype(kept.size()));
    for (const Ranked &ranked : kept)
        positions.append(ranked.position);
    return positions;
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
