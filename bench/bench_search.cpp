// links: pellora_model
// filterAndRank over a realistic history: text entries of a few words to a few paragraphs,
// titles from their first line, a mix of source applications, some pinned, a few accents.
#include "RealisticHistory.h"
#include "model/SearchRanking.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

using namespace pellora;
using namespace pellora::benchhistory;

void runQuery(benchmark::State &state, const QString &query)
{
    const QList<ClipboardItem> &items = history(int(state.range(0)));
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<ClipboardItem> result =
            filterAndRank(items, query, ClipboardSearchFilters(), now);
        shown = std::size_t(result.size());
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["shown"] = double(shown);
}

// The ranking alone, without copying the shown entries out of the history.
void positionsOnly(benchmark::State &state, const QString &query)
{
    const QList<ClipboardItem> &items = history(int(state.range(0)));
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<qsizetype> result =
            filterAndRankPositions(items, query, ClipboardSearchFilters(), now);
        shown = std::size_t(result.size());
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["shown"] = double(shown);
}

void oneWordPositions(benchmark::State &state)
{
    positionsOnly(state, QStringLiteral("invoice"));
}

void twoWordsPositions(benchmark::State &state)
{
    positionsOnly(state, QStringLiteral("Meeting budget"));
}

void fuzzyPositions(benchmark::State &state)
{
    positionsOnly(state, QStringLiteral("mtngnts"));
}

void oneWord(benchmark::State &state)
{
    runQuery(state, QStringLiteral("invoice"));
}

void twoWords(benchmark::State &state)
{
    runQuery(state, QStringLiteral("Meeting budget"));
}

void fuzzy(benchmark::State &state)
{
    runQuery(state, QStringLiteral("mtngnts"));
}

void emptyQuery(benchmark::State &state)
{
    runQuery(state, QString());
}

} // namespace

BENCHMARK(oneWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(twoWords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(fuzzy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(oneWordPositions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(twoWordsPositions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(fuzzyPositions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
