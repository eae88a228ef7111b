// links: pellora_defaults
//
// The settings file: one change saved (the file read again, the change applied and the whole
// suite written atomically) in suites of a hundred to ten thousand keys. The cost should follow
// the number of keys, not its square.

#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace pellora;

void BM_SaveSettingWithManyKeys(benchmark::State &state)
{
    QTemporaryDir folder;
    PosixFileSystem fileSystem;
    // Seeded as one file: saved key by key, the seeding alone would cost the square.
    QByteArray seed = "{";
    for (qint64 key = 0; key < state.range(0); ++key)
        seed += (key ? "," : "") + QByteArray("\"setting.") + QByteArray::number(key) +
                "\":{\"type\":\"string\",\"value\":\"value " + QByteArray::number(key) + "\"}";
    seed += "}";
    fileSystem.writeFileAtomically(folder.filePath(QStringLiteral("bench.json")), seed);
    auto store = JsonFileDefaultsStore::open(fileSystem, QStringLiteral("bench"), folder.path());
    if (store->keys().size() != state.range(0))
        state.SkipWithError("the seeded suite did not read back");
    qint64 change = 0;
    for (auto _ : state)
        store->setValue(QStringLiteral("setting.0"), DefaultsValue::integer(++change));
}
BENCHMARK(BM_SaveSettingWithManyKeys)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace
