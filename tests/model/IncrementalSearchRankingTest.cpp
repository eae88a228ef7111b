// Ranking while a query is typed gives exactly what a full ranking gives, and goes on from the
// previous ranking only when the new query extends the old one over the same history and
// filters.
#include "model/SearchRanking.h"

#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace pellora
