// Ranking while a query is typed gives exactly what a full ranking gives, and goes on from the
// previous ranking only when the new query extends the old one over the same history and
// filters.
#include "model/SearchRanking.h"

#include "model/SearchNormalization.h"
#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace pellora {
namespace {

const Date now = Date::fromSecondsSinceReferenceDate(800000000);

QList<ClipboardItem> history()
{
    const QStringList texts = {
        u"Meeting notes for the budget review"_qs,
        u"invoice 2024-117 from Café Müller"_qs,
        u"résumé draft v3"_qs,
        u"naïve approach 🇩🇪 flag in text"_qs,
        u"1️⃣ keycap list"_qs,
        u"server config: listen 8080"_qs,
        u"Server Conference agenda"_qs,
        u"s e r v e r spaced"_qs,
        u"ﬁnal ligature file"_qs,
        u"ＦＵＬＬ width server"_qs,
        u"the quick brown fox"_qs,
        u"release notes 1.2"_qs,
    };
    QList<ClipboardItem> items;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        items.append(ClipboardItem(
            {.id = QUuid::createUuid(),
             .createdAt = now.adding(-10.0 * double(i)),
             .lastCopiedAt = now.adding(-10.0 * double(i % 4)),
             .title = texts.at(i).left(12),
             .isPinned = i % 5 == 0,
             .items = {ClipboardPayloadItem(
                 {ClipboardRepresentation(PasteboardType::string, texts.at(i).toUtf8())})}}));
    }
    return items;
}

TEST(IncrementalSearchRanking, TypingGivesWhatAFullSearchGives)
{
    const QList<ClipboardItem> items = history();
    const QStringList queries = {u"server con"_qs, u"cafe"_qs,     u"resume draft"_qs,
                                 u"srvr"_qs,       u"🇩🇪 flag"_qs, u"1️⃣ key"_qs,
                                 u"final"_qs,      u"full"_qs,     u"notes 1.2"_qs,
                                 u"  the  q"_qs};
    for (const QString &query : queries) {
        IncrementalSearchRanking search;
        for (qsizetype length = 0; length <= query.size(); ++length) {
            const QString typed = query.left(length);
            EXPECT_EQ(search.rank(items, 1, typed, {}, now),
                      filterAndRankPositions(items, typed, {}, now))
                << typed.toStdString();
        }
        // And back again, one deletion at a time.
        for (qsizetype length = query.size(); length >= 0; --length) {
            const QString typed = query.left(length);
            EXPECT_EQ(search.rank(items, 1, typed, {}, now),
                      filterAndRankPositions(items, typed, {}, now))
                << typed.toStdString();
        }
    }
}

// The same search texts held in one byte a character, and in UTF-16 with one character past
// U+00FF at their end (one that is a character of its own code unit, and one that is not).
TEST(IncrementalSearchRanking, Latin1SearchTextsRankAsInUtf16WhileTyping)
{
    const QStringList texts = {
        u"smørrebrød på bordet"_qs,
        u"straße und weg"_qs,
        u"þing ðe æsir\u00A0smør"_qs,
        u"line\r\nbreak smør"_qs,
        u"serveur"_qs,
        u"abc "_qs.repeated(100'000) + u"smørrebrød at the end"_qs,
    };
    const auto historyEndingIn = [&](const QString &end) {
        QList<ClipboardItem> items;
        for (qsizetype i = 0; i < texts.size(); ++i)
            items.append(ClipboardItem({.id = QUuid::createUuid(),
                                        .createdAt = now.adding(-10.0 * double(i)),
                                        .title = u"title"_qs,
                                        .searchIndex = texts.at(i) + end}));
        return items;
    };
    const QList<ClipboardItem> latin1 = historyEndingIn(QString());
    ASSERT_TRUE(latin1.last().searchIndex().isLatin1());
    const QList<QList<ClipboardItem>> others = {historyEndingIn(u" ɐ"_qs),
                                                historyEndingIn(u" 一"_qs)};
    const QStringList queries = {u"smørrebrød"_qs, u"sm rb"_qs,  u"smrd"_qs,   u"straße"_qs,
                                 u"break smø"_qs,  u"ðe æ"_qs,   u"serveur"_qs, u"at the end"_qs};
    for (const QString &query : queries) {
        IncrementalSearchRanking search;
        std::vector<IncrementalSearchRanking> otherSearches(others.size());
        for (qsizetype length = 0; length <= query.size(); ++length) {
            const QString typed = query.left(length);
            SCOPED_TRACE(typed.toStdString());
            const QList<qsizetype> ranked = search.rank(latin1, 1, typed, {}, now);
            EXPECT_EQ(ranked, filterAndRankPositions(latin1, typed, {}, now));
            for (qsizetype i = 0; i < others.size(); ++i) {
                const QList<ClipboardItem> &other = others[i];
                EXPECT_EQ(otherSearches[std::size_t(i)].rank(other, 1, typed, {}, now), ranked);
                EXPECT_EQ(filterAndRankPositions(other, typed, {}, now), ranked);
            }
        }
    }
    // A word at the end of the large text is found there as well.
    EXPECT_EQ(filterAndRankPositions(latin1, u"at the end"_qs, {}, now), QList<qsizetype>{5});
}

TEST(IncrementalSearchRanking, NarrowsOnlyWhatItMay)
{
    const QList<ClipboardItem> items = history();
    ClipboardSearchFilters pinned;
    pinned.pinned = ClipboardPinnedFilter::pinned;
    struct Step {
        const char *query;
        std::uint64_t version;
        ClipboardSearchFilters filters;
        Date date;
        bool narrows;
    };
    const Step steps[] = {
        {"s", 1, {}, now, false},          // nothing before
        {"se", 1, {}, now, true},          // extends
        {"se ", 1, {}, now, true},         // a trailing space normalizes away
        {"se c", 1, {}, now, true},        // a new word
        {"se", 1, {}, now, false},         // deleted
        {"ser", 2, {}, now, false},        // another history
        {"serv", 2, pinned, now, false},   // other filters
        {"serve", 2, pinned, now.adding(5), true}, // later is fine
        {"server", 2, pinned, now, false}, // the clock went back
        {"server🇩", 2, pinned, now, false}, // may join with what follows
        {"server🇩🇪", 2, pinned, now, false},
    };
    IncrementalSearchRanking search;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.query);
        const QString query = QString::fromUtf8(step.query);
        EXPECT_EQ(search.rank(items, step.version, query, step.filters, step.date),
                  filterAndRankPositions(items, query, step.filters, step.date));
        EXPECT_EQ(search.lastRankResumed(), step.narrows);
    }
}

// Enough entries that the order is settled in several steps and the history is ranked on
// several threads, with many equal scores and dates so that every tie-break is used.
QList<ClipboardItem> largeHistory()
{
    const QStringList words = {u"server"_qs, u"config"_qs, u"notes"_qs,  u"budget"_qs,
                               u"Café"_qs,   u"draft"_qs,  u"release"_qs, u"servir"_qs};
    std::mt19937 random(37);
    QList<ClipboardItem> items;
    for (int i = 0; i < 20000; ++i) {
        QStringList text;
        for (int word = 0; word < 1 + int(random() % 4); ++word)
            text.append(words.at(qsizetype(random() % std::size_t(words.size()))));
        items.append(ClipboardItem(
            {.id = QUuid::createUuid(),
             .createdAt = now.adding(-1000),
             .lastCopiedAt = now.adding(-double(random() % 5)),
             .title = text.join(u' '),
             .isPinned = random() % 7 == 0,
             .items = {ClipboardPayloadItem({ClipboardRepresentation(
                 PasteboardType::string, text.join(u' ').toUtf8())})}}));
    }
    return items;
}

// The ranking worked out one entry at a time from relevanceScore, on this thread.
QList<qsizetype> plainRanking(const QList<ClipboardItem> &items, const QString &query)
{
    const QString normalized = normalizedForSearch(query);
    const QStringList tokens = normalized.split(u' ', Qt::SkipEmptyParts);
    struct Kept {
        int score;
        qsizetype position;
    };
    std::vector<Kept> kept;
    for (qsizetype position = 0; position < items.size(); ++position) {
        if (tokens.isEmpty())
            kept.push_back({0, position});
        else if (const std::optional<int> score = relevanceScore(items.at(position), normalized, tokens))
            kept.push_back({*score, position});
    }
    // Without a query the input order stays.
    std::stable_sort(kept.begin(), kept.end(), [&](const Kept &a, const Kept &b) {
        if (tokens.isEmpty())
            return false;
        const ClipboardItem &first = items.at(a.position);
        const ClipboardItem &second = items.at(b.position);
        if (a.score != b.score)
            return a.score < b.score;
        if (first.isPinned() != second.isPinned())
            return first.isPinned();
        return first.lastCopiedAt() > second.lastCopiedAt();
    });
    QList<qsizetype> positions;
    for (const Kept &entry : kept)
        positions.append(entry.position);
    return positions;
}

// The picker's form of a ranking: the pinned entries first, each group in rank order, and the
// unpinned ones up to a limit.
QList<qsizetype> pinnedFirst(const QList<ClipboardItem> &items, const QList<qsizetype> &ranked,
                             qsizetype unpinnedLimit)
{
    QList<qsizetype> pinned;
    QList<qsizetype> unpinned;
    for (qsizetype position : ranked) {
        if (items.at(position).isPinned())
            pinned.append(position);
        else if (unpinned.size() < unpinnedLimit)
            unpinned.append(position);
    }
    return pinned + unpinned;
}

TEST(IncrementalSearchRanking, ThePinnedFirstListIsTheRankingInAnyReadingOrder)
{
    const QList<ClipboardItem> items = largeHistory();
    struct Case {
        const char *query;
        qsizetype unpinnedLimit;
        bool readBackwards;
    };
    const Case cases[] = {
        {"", 9, false},         {"", 100000, true},      {"serv", 100000, false},
        {"serv", 100000, true}, {"s c", 5, false},       {"cafe draft", 100000, true},
        {"srvr", 100000, true}, {"zzz", 100000, false},
    };
    IncrementalSearchRanking search;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.query);
        const QString query = QString::fromUtf8(test.query);
        ASSERT_EQ(filterAndRankPositions(items, query, {}, now), plainRanking(items, query));
        const QList<qsizetype> expected =
            pinnedFirst(items, plainRanking(items, query), test.unpinnedLimit);
        const RankedPositions shown =
            search.rankPinnedFirst(items, 1, query, {}, now, test.unpinnedLimit);
        ASSERT_EQ(shown.size(), expected.size());
        QList<qsizetype> read(shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const qsizetype index = test.readBackwards ? shown.size() - 1 - i : i;
            read[index] = shown.at(index);
        }
        EXPECT_EQ(read, expected);
        // And typed on from there, each keystroke going on from the previous one.
        if (!query.isEmpty()) {
            const QString longer = query + u"e"_qs;
            EXPECT_EQ(search.rank(items, 1, longer, {}, now),
                      filterAndRankPositions(items, longer, {}, now));
            EXPECT_TRUE(search.lastRankResumed());
        }
        EXPECT_EQ(shown.pinnedCount(),
                  std::count_if(expected.begin(), expected.end(),
                                [&](qsizetype position) { return items.at(position).isPinned(); }));
    }
}

TEST(IncrementalSearchRanking, ErasedLettersUnderAnAgeFilterAreSearchedAgainAtALaterDate)
{
    QList<ClipboardItem> items = history();
    ClipboardSearchFilters lastDay;
    lastDay.age = ClipboardAgeFilter::oneDay;
    IncrementalSearchRanking search;
    const Date later = now.adding(86400 - 15); // the entries copied 20 s and 30 s ago age out
    for (const auto &[query, date] : {std::pair{u"se"_qs, now}, std::pair{u"ser"_qs, now},
                                      std::pair{u"se"_qs, later}, std::pair{u"s"_qs, later}}) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(search.rank(items, 1, query, lastDay, date),
                  filterAndRankPositions(items, query, lastDay, date));
    }
}

TEST(IncrementalSearchRanking, ATitleChangedUnderTheSameIdIsNormalizedAgain)
{
    QList<ClipboardItem> items = history();
    const QString query = u"arger"_qs;
    const auto retitled = [&](const QString &title) {
        ClipboardItem::Fields fields = items.at(3).fields();
        fields.title = title;
        fields.searchIndex.reset();
        items[3] = ClipboardItem(std::move(fields));
    };
    IncrementalSearchRanking search;
    retitled(u"Ökonomie"_qs);
    EXPECT_EQ(search.rank(items, 1, query, {}, now), filterAndRankPositions(items, query, {}, now));
    retitled(u"Ärger"_qs);
    const QList<qsizetype> ranked = search.rank(items, 2, query, {}, now);
    EXPECT_EQ(ranked, filterAndRankPositions(items, query, {}, now));
    ASSERT_FALSE(ranked.isEmpty());
    EXPECT_EQ(ranked.first(), 3) << "the new title equals the query";
}

} // namespace
} // namespace pellora
