#include "model/SearchRanking.h"
#include "model/SearchNormalization.h"

#include <gtest/gtest.h>
#include <random>

namespace pellora {
namespace {

const Date now = Date::fromSecondsSinceReferenceDate(800000000);

// A text item created long ago and copied a minute ago; the search text is computed from the
// fields unless given.
struct Item {
    ClipboardItem::Fields fields;

    explicit Item(QString title, std::optional<QString> searchIndex = std::nullopt)
    {
        fields.id = QUuid::createUuid();
        fields.createdAt = now.adding(-1e6);
        fields.lastCopiedAt = now.adding(-60);
        fields.title = std::move(title);
        fields.searchIndex = std::move(searchIndex);
    }
    Item &copiedAgo(double seconds)
    {
        fields.lastCopiedAt = now.adding(-seconds);
        return *this;
    }
    Item &pinned()
    {
        fields.isPinned = true;
        return *this;
    }
    Item &source(QString bundleIdentifier)
    {
        fields.sourceApplicationBundleIdentifier = std::move(bundleIdentifier);
        return *this;
    }
    Item &kind(ClipboardItem::Kind kind)
    {
        fields.kind = kind;
        return *this;
    }
    operator ClipboardItem() const { return ClipboardItem(fields); }
};

ClipboardItem makeItem(const Item &item)
{
    return item;
}

ClipboardSearchFilters filters(std::optional<ClipboardItem::Kind> kind,
                               std::optional<QString> source = std::nullopt,
                               ClipboardAgeFilter age = ClipboardAgeFilter::any,
                               ClipboardPinnedFilter pinned = ClipboardPinnedFilter::any)
{
    ClipboardSearchFilters result;
    result.kind = kind;
    result.sourceApplicationBundleIdentifier = std::move(source);
    result.age = age;
    result.pinned = pinned;
    return result;
}

ClipboardSearchFilters ageFilter(ClipboardAgeFilter age)
{
    return filters(std::nullopt, std::nullopt, age);
}

ClipboardSearchFilters pinnedFilter(ClipboardPinnedFilter pinned)
{
    return filters(std::nullopt, std::nullopt, ClipboardAgeFilter::any, pinned);
}

ClipboardSearchFilters sourceFilter(QString source)
{
    return filters(std::nullopt, std::move(source));
}

std::optional<int> scoreOf(const ClipboardItem &item, const QString &typedQuery)
{
    const QString query = normalizedForSearch(typedQuery);
    return relevanceScore(item, query, query.split(u' ', Qt::SkipEmptyParts));
}

QStringList titles(const QList<ClipboardItem> &items)
{
    QStringList result;
    for (const ClipboardItem &item : items)
        result.append(item.title());
    return result;
}

TEST(RelevanceScoreTest, ScoresOfTheWeeklyPlanExamples)
{
    const ClipboardItem item = makeItem(Item("Weekly plan", "weekly plan text weekly plan"));
    struct Case {
        QString query;
        std::optional<int> score;
    };
    const Case cases[] = {
        {"  WEEKLY   plan  ", 0}, // normalizes to the normalized title
        {"week", 10},             // the title begins with it
        {"plan", 27},             // word start at position 7
        {"eek", 41},              // inside a word at position 1
        {"wkp", 205},             // fuzzy: matches at 0, 3 and 7, gaps 2 and 3
        {"plan weekly", 47},      // 27 + 20
        {"zzz", std::nullopt},
        {"weekly zzz", std::nullopt}, // one token failing drops the item
        {"text", 32},
        {"xt", 54},            // inside "text" at 14
        {"plan plan", 54},     // each token scored on its own first occurrence
        {"weekly pl", 10},     // a title prefix across words
        {"weekly plan t", 79}, // longer than the title: 20 + 27 + 32
    };
    for (const Case &c : cases)
        EXPECT_EQ(scoreOf(item, c.query), c.score) << c.query.toStdString();
}

TEST(RelevanceScoreTest, AnEmptyTokenIsNoSubstringButAnEmptySubsequence)
{
    const ClipboardItem item = makeItem(Item("Weekly plan", "weekly plan"));
    EXPECT_EQ(relevanceScore(item, u"x", {QString()}), 200);
}

TEST(RelevanceScoreTest, TitlesMatchAcrossCaseAccentsAndWidth)
{
    EXPECT_EQ(scoreOf(makeItem(Item("Café")), "CAFE"), 0);
    EXPECT_EQ(scoreOf(makeItem(Item("CAFE")), "café"), 0);
    EXPECT_EQ(scoreOf(makeItem(Item("ＣＡＦＥ au lait")), "cafe"), 10);
}

TEST(RelevanceScoreTest, AsciiTitlesCompareByTheirSearchForm)
{
    // A search text the query never matches, so that only the title can score.
    struct Case {
        const char *title;
        const char *query;
        std::optional<int> score;
    };
    const Case cases[] = {
        {"  Hello \t\n World  ", "hello world", 0},
        {"HELLO\r\nWORLD again", "hello world", 10},
        {"hello", "hello w", std::nullopt},
        {"hello  world", "hello  w", 10},
        {"Hello-World", "hello world", std::nullopt},
        {"x", "x", 0},
        {"", "x", std::nullopt},
        {"\t", "x", std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title);
        EXPECT_EQ(scoreOf(makeItem(Item(QString::fromUtf8(test.title), u"-"_qs)), test.query),
                  test.score);
    }
}

TEST(RelevanceScoreTest, PositionsCountUserPerceivedCharactersAndAreCapped)
{
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    struct Case {
        QString searchIndex;
        QString query;
        int score;
    };
    const Case cases[] = {
        {QString(249, u'a') + " needle", "needle", 120},
        {QString(250, u'a') + "needle", "needle", 140},
        {QString(99, u'a') + " needle", "needle", 120},
        {QString(98, u'a') + " needle", "needle", 119},
        {family.repeated(50) + " needle", "needle", 71},
        {family.repeated(50) + "needle", "needle", 90},
        {family.repeated(150) + " needle", "needle", 120},
        {QStringLiteral("e\u0301").repeated(30) + " plan", "plan", 51},
        {QStringLiteral("a\u00A0plan"), "plan", 22}, // a no-break space is whitespace
        {QStringLiteral("a\u200Bplan"), "plan", 42}, // a zero-width space is not
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scoreOf(makeItem(Item("t", c.searchIndex)), c.query), c.score)
            << c.searchIndex.left(20).toStdString();
    }
}

// A search text of characters up to U+00FF is held and searched in one byte a character; the
// same text with one character past U+00FF at its end is held in UTF-16 and searched as before,
// the one of U+4E00 through grapheme breaking as well. Every token scores the same in all three,
// before that last character; tokens are given as they are, not normalized.
TEST(RelevanceScoreTest, ALatin1SearchTextScoresAsInUtf16)
{
    const QString big = u"abc "_qs.repeated(500'000) + u"fin ÿsland"_qs;
    struct Case {
        QString searchIndex;
        QString token;
        std::optional<int> score;
    };
    const QString accents = u"ab crème\u00A0ÿes café"_qs;
    const QString lines = u"one\r\ntwo ÿ"_qs;
    const Case cases[] = {
        {accents, u"ab"_qs, 20},
        {accents, u"crème"_qs, 23},           // a word start at 3
        {accents, u"ème"_qs, 45},             // inside a word at 5
        {accents, u"ÿes"_qs, 29},             // after a no-break space
        {accents, u"\u00A0"_qs, 48},          // the no-break space itself
        {accents, u"é"_qs, 56},               // not the è before it
        {accents, u"caf"_qs, 33},
        {accents, u"cé"_qs, 215},             // fuzzy: c at 3, é 12 later
        {accents, u"cafe"_qs, std::nullopt},  // no e after the f
        {accents, u"ā"_qs, std::nullopt},     // past U+00FF, one unit a character
        {accents, u"中"_qs, std::nullopt},
        {accents, u"😀"_qs, std::nullopt},
        {accents, u"e\u0301"_qs, std::nullopt}, // a decomposed é is not the precomposed one
        {accents, u"\r"_qs, std::nullopt},
        {lines, u"two"_qs, 24},    // CR LF is one character
        {lines, u"\r"_qs, 43},
        {lines, u"ÿ"_qs, 28},
        {lines, u"ow"_qs, 204},    // fuzzy: o at 0, w four characters on (CR LF is one)
        {big, u"ÿsland"_qs, 120},  // the position is capped
        {big, u"sland"_qs, 140},
        {big, u"fin"_qs, 120},
        {big, u"fÿd"_qs, 307},     // fuzzy at the very end
        {big, u"abcd"_qs, 2'000'206}, // fuzzy across the whole text
        {big, u"中"_qs, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.searchIndex.left(24).toStdString() + " / " + c.token.toStdString());
        for (const QString &end : {QString(), u" ɐ"_qs, u" 一"_qs}) {
            const ClipboardItem item = Item("zzz", c.searchIndex + end);
            ASSERT_EQ(item.searchIndex().isLatin1(), end.isEmpty());
            EXPECT_EQ(relevanceScore(item, c.token, {c.token}), c.score) << end.toStdString();
        }
    }
}

// A plain restatement of the token cost for ASCII texts, to check the fast search against.
std::optional<int> referenceTokenCost(const QString &token, const QString &text)
{
    const qsizetype found = text.indexOf(token);
    if (found >= 0)
        return (found == 0 || text[found - 1] == u' ' ? 20 : 40) +
               int(std::min<qsizetype>(found, 100));
    qsizetype position = 0;
    qsizetype previous = -1;
    int cost = 0;
    for (QChar wanted : token) {
        while (position < text.size() && text[position] != wanted)
            ++position;
        if (position == text.size())
            return std::nullopt;
        cost +=
            previous < 0 ? int(std::min<qsizetype>(position, 100)) : int(position - previous - 1);
        previous = position++;
    }
    return 200 + cost;
}

TEST(RelevanceScoreTest, RandomTextsAgreeWithAPlainReference)
{
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("abc ");
    auto randomText = [&](int maxLength) {
        QString text;
        for (int i = std::uniform_int_distribution<int>(0, maxLength)(random); i > 0; --i)
            text += alphabet[std::uniform_int_distribution<int>(0, 3)(random)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString index = randomText(70);
        QString token = randomText(9).remove(u' ');
        if (token.isEmpty())
            token = QStringLiteral("a");
        const ClipboardItem item = Item("zzz", index);
        EXPECT_EQ(relevanceScore(item, token, {token}), referenceTokenCost(token, index))
            << token.toStdString() << " in '" << index.toStdString() << "'";
    }
}

TEST(FuzzySubsequenceCostTest, GreedyInOrderMatchCosts)
{
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    struct Case {
        QString token;
        QString text;
        std::optional<int> cost;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "anything", 0},
        {"a", "", std::nullopt},
        {"wkp", "weekly plan", 5},
        {"abc", "abc", 0},
        {"ab", QString(150, u'x') + "ab", 100},      // the first position is capped
        {"ab", "a" + QString(150, u'x') + "b", 150}, // the gaps are not
        {"aa", "a", std::nullopt},
        {"ba", "ab", std::nullopt}, // in order only
        {"aab", "aXaYb", 2},        // greedy: first occurrences, no backtracking
        {"ab", family + "a" + family + "b", 2},
        {family, "x" + family, 1},
        {"e", QStringLiteral("e\u0301"), std::nullopt}, // é is not e
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fuzzySubsequenceCost(c.token, c.text), c.cost)
            << c.token.toStdString() << " in " << c.text.left(20).toStdString();
    }
}

TEST(FilterAndRankTest, ABlankQueryKeepsTheInputOrderOfWhatPassesTheFilters)
{
    const QList<ClipboardItem> items = {
        Item("old").copiedAgo(100),
        Item("pinned").copiedAgo(500).pinned(),
        Item("new").copiedAgo(1),
    };
    for (const QString &query : {QString(), QStringLiteral("   \t\n ")})
        EXPECT_EQ(titles(filterAndRank(items, query, ClipboardSearchFilters(), now)),
                  (QStringList{"old", "pinned", "new"}));
    EXPECT_EQ(
        titles(filterAndRank(items, u" ", pinnedFilter(ClipboardPinnedFilter::unpinned), now)),
        (QStringList{"old", "new"}));
    EXPECT_TRUE(filterAndRank({}, u"x", ClipboardSearchFilters(), now).isEmpty());
}

TEST(FilterAndRankTest, EqualScoresPutPinnedFirstThenTheLatestCopyThenInputOrder)
{
    const QList<ClipboardItem> items = {
        Item("note a").copiedAgo(50),
        Item("note b").copiedAgo(10),
        Item("note c").copiedAgo(50).pinned(),
        Item("note d").copiedAgo(50),
        Item("a note").copiedAgo(1), // score 27: after every title-prefix match
        Item("note").copiedAgo(999), // score 0: first whatever its date
        Item("other").copiedAgo(1),  // no match
    };
    EXPECT_EQ(titles(filterAndRank(items, u"note", ClipboardSearchFilters(), now)),
              (QStringList{"note", "note c", "note b", "note a", "note d", "a note"}));
    EXPECT_EQ(filterAndRankPositions(items, u"note", ClipboardSearchFilters(), now),
              (QList<qsizetype>{5, 2, 1, 0, 3, 4}));
}

TEST(FilterAndRankTest, EachFilterDropsWhatItExcludes)
{
    const QString unknown = unknownSourceApplicationID.toString();
    const QList<ClipboardItem> items = {
        Item("no source").copiedAgo(86400),
        Item("empty source").copiedAgo(86401).source(""),
        Item("editor").copiedAgo(10).pinned().source("org.kde.kate"),
        Item("image").copiedAgo(10).source("org.gimp.GIMP").kind(ClipboardItem::Kind::image),
    };
    struct Case {
        ClipboardSearchFilters filters;
        QStringList expected;
    };
    const Case cases[] = {
        {ClipboardSearchFilters(), {"no source", "empty source", "editor", "image"}},
        {filters(ClipboardItem::Kind::image), {"image"}},
        {filters(ClipboardItem::Kind::file), {}},
        {sourceFilter(unknown), {"no source"}},
        {sourceFilter(""), {"empty source"}},
        {sourceFilter("org.kde.kate"), {"editor"}},
        {sourceFilter("org.kde.Kate"), {}},
        // Exactly one day old stays; a second older goes.
        {ageFilter(ClipboardAgeFilter::oneDay), {"no source", "editor", "image"}},
        {ageFilter(ClipboardAgeFilter::oneWeek), {"no source", "empty source", "editor", "image"}},
        {pinnedFilter(ClipboardPinnedFilter::pinned), {"editor"}},
        {pinnedFilter(ClipboardPinnedFilter::unpinned), {"no source", "empty source", "image"}},
        {filters(ClipboardItem::Kind::text, std::nullopt, ClipboardAgeFilter::oneDay,
                 ClipboardPinnedFilter::unpinned),
         {"no source"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(filterAndRank(items, u"", c.filters, now)), c.expected);
}

TEST(FilterAndRankTest, TheAgeFilterLooksAtTheLastCopyNotTheCreation)
{
    // Created long ago but copied again a minute ago.
    const ClipboardItem item = Item("recopied").copiedAgo(60);
    ASSERT_LT(item.createdAt(), now.adding(-86400));
    EXPECT_EQ(filterAndRank({item}, u"", ageFilter(ClipboardAgeFilter::oneDay), now).size(), 1);
}

TEST(SearchFiltersTest, AgeLimitsAndRawValues)
{
    const std::pair<ClipboardAgeFilter, std::optional<double>> ages[] = {
        {ClipboardAgeFilter::any, std::nullopt}, {ClipboardAgeFilter::oneDay, 86400},
        {ClipboardAgeFilter::oneWeek, 604800},   {ClipboardAgeFilter::oneMonth, 2592000},
        {ClipboardAgeFilter::oneYear, 31536000},
    };
    ASSERT_EQ(std::size(ages), allClipboardAgeFilters.size());
    for (std::size_t i = 0; i < std::size(ages); ++i) {
        EXPECT_EQ(allClipboardAgeFilters[i], ages[i].first);
        EXPECT_EQ(maximumAge(ages[i].first), ages[i].second);
        EXPECT_EQ(clipboardAgeFilterFromRawValue(rawValue(ages[i].first)), ages[i].first);
    }
    EXPECT_EQ(rawValue(ClipboardAgeFilter::oneMonth), "oneMonth");
    EXPECT_EQ(clipboardAgeFilterFromRawValue(u"OneDay"), std::nullopt);

    EXPECT_EQ(rawValue(ClipboardPinnedFilter::unpinned), "unpinned");
    for (ClipboardPinnedFilter filter : allClipboardPinnedFilters)
        EXPECT_EQ(clipboardPinnedFilterFromRawValue(rawValue(filter)), filter);
    EXPECT_EQ(clipboardPinnedFilterFromRawValue(u"Pinned"), std::nullopt);

    EXPECT_EQ(unknownSourceApplicationID.size(), 26);
}

TEST(SearchFiltersTest, OnlyTheDefaultValueHasNoActiveFilter)
{
    EXPECT_FALSE(ClipboardSearchFilters{}.hasActiveFilters());
    EXPECT_TRUE(filters(ClipboardItem::Kind::text).hasActiveFilters());
    EXPECT_TRUE(sourceFilter("").hasActiveFilters());
    EXPECT_TRUE(ageFilter(ClipboardAgeFilter::oneYear).hasActiveFilters());
    EXPECT_TRUE(pinnedFilter(ClipboardPinnedFilter::pinned).hasActiveFilters());
    EXPECT_FALSE(filters(std::nullopt).hasActiveFilters());

    EXPECT_NE(sourceFilter(""), ClipboardSearchFilters{});
    EXPECT_EQ(sourceFilter("a"), sourceFilter("a"));
    EXPECT_EQ((ClipboardSourceApplication{"a", "A"}), (ClipboardSourceApplication{"a", "A"}));
    EXPECT_NE((ClipboardSourceApplication{"a", "A"}), (ClipboardSourceApplication{"a", "B"}));
}

} // namespace
} // namespace pellora
