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
        if (anyLane((lanes >= std::uint16_t(0x0300)) | (lanes == std::uint16_t(u'\r'))))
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
        const CodeUnitLanes first = CodeUnitLanes{} + std::uint16_t(wanted[0]);
        const CodeUnitLanes last = CodeUnitLanes{} + std::uint16_t(wanted[length - 1]);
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
    qsizetype lastMatch = -1;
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
    return {cost, std::min(position + 1, text.size()), previousMatch};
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

// The cost of a token found as a substring at offset: 20 at a word start, 40 inside a word,
// plus its capped position.
int substringCost(QStringView searchIndex, qsizetype found)
{
    const int start = (found == 0 || isPrecededByWhitespace(searchIndex, found)) ? 20 : 40;
    return start + cappedCharacterPosition(searchIndex, found, positionCap);
}

std::optional<int> tokenCost(const TokenSearcher &searcher, QStringView searchIndex)
{
    const qsizetype found = searcher.indexIn(searchIndex);
    if (found >= 0)
        return substringCost(searchIndex, found);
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

    // 0 when the title's search form is the query, 10 when it begins with it. normalizedTitle
    // gives the title's search form; it is asked only when the title may match.
    template <typename NormalizedTitle>
    std::optional<int> titleScore(const ClipboardItem &item,
                                  NormalizedTitle &&normalizedTitle) const
    {
        if (titleMayMatchQuery(item.title(), normalized, turkic)) {
            const QString &title = normalizedTitle();
            if (title == normalized)
                return 0;
            if (title.startsWith(normalized))
                return 10;
        }
        return std::nullopt;
    }

    std::optional<int> titleScore(const ClipboardItem &item) const
    {
        QString title;
        return titleScore(item, [&]() -> const QString & {
            title = normalizedForSearch(item.title());
            return title;
        });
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


std::optional<Date> oldestAllowedDate(const ClipboardSearchFilters &filters, Date now)
{
    if (const std::optional<double> age = maximumAge(filters.age))
        return now.adding(-*age);
    return std::nullopt;
}

// Best first: lower score, then pinned, then the latest copy, then input order. Without a
// query the input order stays.
QList<qsizetype> positionsInRankOrder(std::vector<Ranked> kept, bool sortsByScore)
{
    if (sortsByScore) {
        // The input order as the last key makes the order total, so an unstable sort gives
        // the stable order (and does without a stable sort's buffer).
        std::sort(kept.begin(), kept.end(), [](const Ranked &a, const Ranked &b) {
            if (a.score != b.score)
                return a.score < b.score;
            if (a.isPinned != b.isPinned)
                return a.isPinned;
            if (a.lastCopiedAt != b.lastCopiedAt)
                return a.lastCopiedAt > b.lastCopiedAt;
            return a.position < b.position;
        });
    }
    QList<qsizetype> positions;
    positions.reserve(qsizetype(kept.size()));
    for (const Ranked &ranked : kept)
        positions.append(ranked.position);
    return positions;
}

// How far one token of the query got in one entry's search text, for a search text and a
// token whose code units are characters: the first occurrence, or, when there is none, the
// greedy in-order match of its characters with the position of the last one matched.
struct TokenProgress {
    qsizetype found = -1;
    qsizetype fuzzyEnd = -1;
    int fuzzyCost = 0;
    int cost = 0;
};

std::optional<TokenProgress> startFuzzyProgress(QStringView token, QStringView text)
{
    const CodeUnitMatch match = greedyCodeUnitCost(token, text);
    if (!match.cost)
        return std::nullopt;
    return TokenProgress{-1, match.lastMatch, *match.cost, 200 + *match.cost};
}

std::optional<TokenProgress> startProgress(const TokenSearcher &searcher, QStringView text)
{
    const qsizetype found = searcher.indexIn(text);
    if (found >= 0)
        return TokenProgress{found, -1, 0, substringCost(text, found)};
    return startFuzzyProgress(searcher.token(), text);
}

// The progress of a token that grew by the code units after oldLength. Its first occurrence,
// if any, is an occurrence of the shorter token, so no earlier than that one's; and a shorter
// token that was no substring leaves none for the longer one, whose greedy match goes on
// where the shorter one's ended.
std::optional<TokenProgress> extendProgress(TokenProgress progress, const TokenSearcher &searcher,
                                            qsizetype oldLength, QStringView text)
{
    if (progress.found >= 0) {
        const qsizetype again = searcher.indexIn(text.sliced(progress.found));
        if (again < 0)
            return startFuzzyProgress(searcher.token(), text);
        progress.found += again;
        progress.cost = substringCost(text, progress.found);
        return progress;
    }
    for (QChar unit : searcher.token().sliced(oldLength)) {
        const qsizetype position = text.indexOf(unit, progress.fuzzyEnd + 1);
        if (position < 0)
            return std::nullopt;
        progress.fuzzyCost += int(position - progress.fuzzyEnd - 1);
        progress.fuzzyEnd = position;
    }
    progress.cost = 200 + progress.fuzzyCost;
    return progress;
}

} // namespace

// What the last ranking found, with each kept entry's progress per token.
struct IncrementalSearchRanking::Previous {
    std::uint64_t historyVersion = 0;
    QString normalizedQuery;
    QStringList tokens;
    ClipboardSearchFilters filters;
    Date now;
    // The kept entries in input order.
    std::vector<Ranked> kept;
    // Per kept entry: whether its token progress was recorded (a search text and a query of
    // one-unit characters, and a score that did not come from the title).
    std::vector<bool> resumable;
    // tokens.size() entries per kept entry.
    std::vector<TokenProgress> progress;
};

namespace {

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

    const std::optional<Date> oldestAllowed = oldestAllowedDate(filters, now);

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

    return positionsInRankOrder(std::move(kept), !prepared.tokens.isEmpty());
}

IncrementalSearchRanking::IncrementalSearchRanking() = default;
IncrementalSearchRanking::~IncrementalSearchRanking() = default;
IncrementalSearchRanking::IncrementalSearchRanking(IncrementalSearchRanking &&) noexcept = default;
IncrementalSearchRanking &
IncrementalSearchRanking::operator=(IncrementalSearchRanking &&) noexcept = default;

void IncrementalSearchRanking::reset()
{
    m_previous.reset();
    m_normalizedTitles.clear();
    m_simpleTexts.clear();
}

bool IncrementalSearchRanking::canResume(std::uint64_t historyVersion,
                                         const QString &normalizedQuery,
                                         const ClipboardSearchFilters &filters, Date now) const
{
    // A query of one-unit characters: no character of the extension can join the last one
    // of the old query into a character of its own.
    return m_previous && m_previous->historyVersion == historyVersion &&
           !m_previous->tokens.isEmpty() && m_previous->filters == filters &&
           now >= m_previous->now && normalizedQuery.startsWith(m_previous->normalizedQuery) &&
           isOneCharacterPerCodeUnit(normalizedQuery);
}

QList<qsizetype> IncrementalSearchRanking::rank(const QList<ClipboardItem> &items,
                                                std::uint64_t historyVersion, QStringView query,
                                                const ClipboardSearchFilters &filters, Date now)
{
    QString normalizedQuery = normalizedForSearch(query);
    QStringList tokens = normalizedQuery.split(u' ', Qt::SkipEmptyParts);
    m_lastRankResumed = canResume(historyVersion, normalizedQuery, filters, now);
    auto next = std::make_unique<Previous>();
    next->historyVersion = historyVersion;
    next->normalizedQuery = normalizedQuery;
    next->tokens = tokens;
    next->filters = filters;
    next->now = now;
    const PreparedQuery prepared(std::move(normalizedQuery), std::move(tokens));
    const std::size_t tokenCount = std::size_t(prepared.tokens.size());
    const bool queryIsSimple = isOneCharacterPerCodeUnit(prepared.normalized);
    const std::optional<Date> oldestAllowed = oldestAllowedDate(filters, now);
    std::vector<TokenProgress> itemProgress(tokenCount);

    if (historyVersion != m_cacheVersion || m_normalizedTitles.size() != std::size_t(items.size())) {
        m_cacheVersion = historyVersion;
        m_normalizedTitles.assign(std::size_t(items.size()), std::nullopt);
        m_simpleTexts.assign(std::size_t(items.size()), TextForm::unknown);
    }
    const auto isSimpleText = [&](const ClipboardItem &item, qsizetype position) {
        TextForm &form = m_simpleTexts[std::size_t(position)];
        if (form == TextForm::unknown) {
            form = isOneCharacterPerCodeUnit(item.searchIndex()) ? TextForm::oneUnitCharacters
                                                                 : TextForm::other;
        }
        return form == TextForm::oneUnitCharacters;
    };
    // Scores an entry from scratch, recording its progress when it can be resumed later.
    const auto scoreAfresh = [&](const ClipboardItem &item, qsizetype position,
                                 bool &resumable) {
        resumable = false;
        const auto normalizedTitle = [&]() -> const QString & {
            std::optional<QString> &title = m_normalizedTitles[std::size_t(position)];
            if (!title)
                title = normalizedForSearch(item.title());
            return *title;
        };
        if (const std::optional<int> title = prepared.titleScore(item, normalizedTitle))
            return title;
        const QString &text = item.searchIndex();
        if (!queryIsSimple || !isSimpleText(item, position))
            return prepared.tokenScore(item);
        int total = 0;
        for (std::size_t i = 0; i < tokenCount; ++i) {
            const std::optional<TokenProgress> progress = startProgress(prepared.searchers[i], text);
            if (!progress)
                return std::optional<int>();
            itemProgress[i] = *progress;
            total += progress->cost;
        }
        resumable = true;
        return std::optional<int>(total);
    };
    const auto keep = [&](const ClipboardItem &item, qsizetype position, int score,
                          bool resumable) {
        next->kept.push_back({score, item.isPinned(), item.lastCopiedAt(), position});
        next->resumable.push_back(resumable);
        if (resumable)
            next->progress.insert(next->progress.end(), itemProgress.begin(), itemProgress.end());
        else
            next->progress.resize(next->progress.size() + tokenCount);
    };

    if (tokenCount == 0) {
        for (qsizetype position = 0; position < items.size(); ++position) {
            if (passesFilters(items.at(position), filters, oldestAllowed))
                next->kept.push_back({0, items.at(position).isPinned(),
                                      items.at(position).lastCopiedAt(), position});
        }
    } else if (!m_lastRankResumed) {
        next->kept.reserve(std::size_t(items.size()));
        next->resumable.reserve(std::size_t(items.size()));
        next->progress.reserve(std::size_t(items.size()) * tokenCount);
        for (qsizetype position = 0; position < items.size(); ++position) {
            const ClipboardItem &item = items.at(position);
            if (!passesFilters(item, filters, oldestAllowed))
                continue;
            bool resumable = false;
            if (const std::optional<int> score = scoreAfresh(item, position, resumable))
                keep(item, position, *score, resumable);
        }
    } else {
        // The new tokens: the old ones but the last unchanged, the last one equal or longer,
        // then any further ones.
        const Previous &previous = *m_previous;
        const std::size_t oldCount = std::size_t(previous.tokens.size());
        const std::size_t lastOld = oldCount - 1;
        const bool lastGrew = prepared.tokens.at(qsizetype(lastOld)) != previous.tokens.last();
        const qsizetype lastOldLength = previous.tokens.last().size();
        next->kept.reserve(previous.kept.size());
        next->resumable.reserve(previous.kept.size());
        next->progress.reserve(previous.kept.size() * tokenCount);
        for (std::size_t k = 0; k < previous.kept.size(); ++k) {
            const qsizetype position = previous.kept[k].position;
            const ClipboardItem &item = items.at(position);
            if (!passesFilters(item, filters, oldestAllowed))
                continue;
            bool resumable = false;
            std::optional<int> score;
            if (!previous.resumable[k]) {
                score = scoreAfresh(item, position, resumable);
            } else {
                const QString &text = item.searchIndex();
                const TokenProgress *old = previous.progress.data() + k * oldCount;
                std::copy(old, old + lastOld, itemProgress.begin());
                std::optional<TokenProgress> progress = old[lastOld];
                if (lastGrew)
                    progress = extendProgress(*progress, prepared.searchers[lastOld],
                                              lastOldLength, text);
                for (std::size_t i = lastOld; progress && i < tokenCount;) {
                    itemProgress[i] = *progress;
                    if (++i < tokenCount)
                        progress = startProgress(prepared.searchers[i], text);
                }
                if (progress) {
                    int total = 0;
                    for (const TokenProgress &tokenProgress : itemProgress)
                        total += tokenProgress.cost;
                    score = total;
                    resumable = true;
                }
            }
            if (score)
                keep(item, position, *score, resumable);
        }
    }

    std::vector<Ranked> kept = next->kept;
    m_previous = std::move(next);
    return positionsInRankOrder(std::move(kept), tokenCount > 0);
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
