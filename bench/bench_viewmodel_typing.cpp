// links: pellora_viewmodel
// Typing into the picker's search field: a ten-letter query entered one letter at a time over
// a realistic history, each keystroke a full refreshVisibleClips (ranking, the visible list,
// the selection). Reports the mean time of each of the ten keystrokes and of all of them.
// Also what the main thread pays for a pin, a use (every paste) and a delete over a stored
// history, the saves going on on their own thread as in the program.
#include "RealisticHistory.h"
#include "ViewModelUnderTest.h"
#include "model/SearchRanking.h"
#include "viewmodel/ViewModel.h"

#include <QCoreApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace pellora;
using namespace pellora::benchhistory;

void typeQuery(benchmark::State &state, const QString &query)
{
    ViewModelUnderTest picker(history(int(state.range(0))));
    using Clock = std::chrono::steady_clock;
    std::vector<double> keystrokeSeconds(std::size_t(query.size()), 0.0);
    for (auto _ : state) {
        state.PauseTiming();
        picker.model.setSearchQuery(QString());
        state.ResumeTiming();
        for (qsizetype length = 1; length <= query.size(); ++length) {
            const Clock::time_point start = Clock::now();
            picker.model.setSearchQuery(query.left(length));
            keystrokeSeconds[std::size_t(length - 1)] +=
                std::chrono::duration<double>(Clock::now() - start).count();
            // The picker reads the rows it shows (visibleClipAt), not the whole list.
            benchmark::DoNotOptimize(picker.model.visibleClipCount());
        }
    }
    const double iterations = double(state.iterations());
    double total = 0;
    for (std::size_t i = 0; i < keystrokeSeconds.size(); ++i) {
        const double milliseconds = keystrokeSeconds[i] / iterations * 1000.0;
        total += milliseconds;
        state.counters[QStringLiteral("k%1_ms").arg(i + 1, 2, 10, QChar(u'0')).toStdString()] =
            milliseconds;
    }
    state.counters["per_keystroke_ms"] = total / double(keystrokeSeconds.size());
    state.counters["shown"] = double(picker.model.visibleClipCount());
}

// Words of the history, as a user looking for a server configuration would type them.
void typingServerConfig(benchmark::State &state)
{
    typeQuery(state, QStringLiteral("server con"));
}

// A query of letters that mostly match as scattered subsequences, the slow path of ranking.
void typingScattered(benchmark::State &state)
{
    typeQuery(state, QStringLiteral("mtngbudgtr"));
}

// What the picker's short list costs after each capture: a new version of the history, then the
// refresh with an empty query (the pinned entries and the first few others).
void shortListAfterCapture(benchmark::State &state)
{
    const QList<ClipboardItem> &items = history(int(state.range(0)));
    ViewModelUnderTest picker(items);
    for (auto _ : state) {
        picker.model.setClips(items);
        picker.model.refreshVisibleClips();
        benchmark::DoNotOptimize(picker.model.visibleClipCount());
    }
    state.counters["shown"] = double(picker.model.visibleClipCount());
}

// One change of a stored history as the user makes it, timed on the main thread from the call
// to the refreshed picker list; the save it hands over is waited for untimed. change(model,
// clip, round) acts on the clip in the middle of the listed history.
template <typename Change> void changeStoredHistory(benchmark::State &state, Change change)
{
    ViewModelUnderTest picker(history(int(state.range(0))), History::stored);
    ViewModel &model = picker.model;
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.historyStore()->waitUntilSaved();
        picker.clock.advance(1);
        const ClipboardItem clip = model.clips().at(model.clips().size() / 2);
        state.ResumeTiming();
        change(model, clip, ++round);
        benchmark::DoNotOptimize(model.visibleClipCount());
    }
    model.historyStore()->waitUntilSaved();
    state.counters["clips"] = double(model.clips().size());
}

void pinStoredClip(benchmark::State &state)
{
    changeStoredHistory(
        state, [](ViewModel &model, const ClipboardItem &clip, qint64) { model.togglePin(clip); });
}

// What every paste adds: the pasted clip marked used.
void useStoredClip(benchmark::State &state)
{
    changeStoredHistory(state, [](ViewModel &model, const ClipboardItem &clip, qint64) {
        model.recordClipUse(clip.id());
    });
}

// A fixed number of rounds: each takes a clip out of the history.
void deleteStoredClip(benchmark::State &state)
{
    changeStoredHistory(
        state, [](ViewModel &model, const ClipboardItem &clip, qint64) { model.deleteClip(clip); });
}

// For comparison under the same machine load: the same keystrokes, each a full ranking of
// the whole history (what a refresh would cost without going on from the previous query).
void fullRankingPerKeystroke(benchmark::State &state)
{
    const QList<ClipboardItem> &items = history(int(state.range(0)));
    const QString query = QStringLiteral("server con");
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (qsizetype length = 1; length <= query.size(); ++length) {
            const QList<qsizetype> ranked =
                filterAndRankPositions(items, query.left(length), {}, now);
            benchmark::DoNotOptimize(ranked.constData());
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["per_keystroke_ms"] =
        seconds / double(state.iterations() * query.size()) * 1000.0;
}

} // namespace

BENCHMARK(fullRankingPerKeystroke)->Arg(10000)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(typingServerConfig)->Arg(10000)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(shortListAfterCapture)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(pinStoredClip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(useStoredClip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(deleteStoredClip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(typingScattered)->Arg(10000)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);
