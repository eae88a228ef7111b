// links: pellora_storage
//
// The history store on the real file system (atomic writes with fsync): opening a history,
// recording a new text, refreshing a duplicate, and the manifest encoding that every change
// pays for.

#include "model/ClipboardItem.h"
#include "platform/clock/Clock.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/Json.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ClipboardHistoryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace pellora {
namespace {

PosixFileSystem fileSystem;
SystemClock systemClock;

QByteArray textOfSize(qsizetype size, qint64 serial)
{
    QByteArray text = QByteArray::number(serial) + ' ';
    while (text.size() < size)
        text += "lorem ipsum dolor sit amet ";
    text.truncate(size);
    return text;
}

ClipboardItem textItem(const QByteArray &text)
{
    const Date now = systemClock.now();
    return ClipboardItem({
        .id = QUuid::createUuid(),
        .createdAt = now,
        .lastCopiedAt = now,
        .kind = ClipboardItem::Kind::text,
        .title = QString::fromUtf8(text.left(60)),
        .sourceApplicationName = QStringLiteral("Text Editor"),
        .sourceApplicationBundleIdentifier = QStringLiteral("org.gnome.TextEditor"),
        .items = {ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::string, text)})},
    });
}

// A history of count 100-byte text clips, written straight to disk (no fsync) so that setting
// up 10,000 clips takes a moment rather than minutes. Built once per size and kept.
class PreparedHistory {
public:
    explicit PreparedHistory(qint64 count)
    {
        const QString root = m_folder.path() + QStringLiteral("/History");
        StoredManifest manifest;
        manifest.clips.reserve(count);
        for (qint64 serial = count; serial > 0; --serial) {
            const ClipboardItem item = textItem(textOfSize(100, serial));
            const QString relative = blobRelativePath(item.id(), 0, 0);
            QDir().mkpath(root + u'/' + relative.section(u'/', 0, 1));
            QFile blob(root + u'/' + relative);
            blob.open(QIODevice::WriteOnly);
            blob.write(item.items()[0].representations[0].inMemoryData.value());
            manifest.clips.append(StoredClip::storedForm(
                item, {StoredPayloadItem{{StoredRepresentation{
                          PasteboardType::string, 100,
                          item.items()[0].representations[0].contentHash, relative}}}}));
        }
        QFile file(root + QStringLiteral("/History.json"));
        file.open(QIODevice::WriteOnly);
        file.write(manifest.encoded());
        file.close();
        QFile::copy(root + QStringLiteral("/History.json"),
                    root + QStringLiteral("/History.backup.json"));
        m_rootURL = QUrl::fromLocalFile(root);
    }

    const QUrl &rootURL() const { return m_rootURL; }

    static PreparedHistory &ofSize(qint64 count)
    {
        static std::map<qint64, std::unique_ptr<PreparedHistory>> histories;
        auto &history = histories[count];
        if (!history)
            history = std::make_unique<PreparedHistory>(count);
        return *history;
    }

private:
    QTemporaryDir m_folder;
    QUrl m_rootURL;
};

void BM_OpenHistory(benchmark::State &state)
{
    const PreparedHistory &history = PreparedHistory::ofSize(state.range(0));
    for (auto _ : state) {
        ClipboardHistoryStore store(history.rootURL(), fileSystem, systemClock);
        benchmark::DoNotOptimize(store.manifest().clips.size());
    }
}
BENCHMARK(BM_OpenHistory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A new 100-byte text into a full history: stored, the oldest clip pruned and its folder
// deleted, both manifest files rewritten and synced.
void BM_RecordNewText(benchmark::State &state)
{
    const qint64 count = state.range(0);
    ClipboardHistoryStore store(PreparedHistory::ofSize(count).rootURL(), fileSystem, systemClock);
    const HistoryLimits limits{.maximumItemCount = count};
    qint64 serial = 1'000'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const ClipboardItem item = textItem(textOfSize(100, ++serial));
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.record(item, limits, 1 << 20, 1 << 20));
    }
}
BENCHMARK(BM_RecordNewText)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same content copied again: the stored clip moves to the front, no blob is written.
void BM_DuplicateRefresh(benchmark::State &state)
{
    const qint64 count = state.range(0);
    ClipboardHistoryStore store(PreparedHistory::ofSize(count).rootURL(), fileSystem, systemClock);
    const HistoryLimits limits{.maximumItemCount = count};
    // Alternating between two stored texts, so each refresh really moves a clip.
    const QList<ClipboardItem> stored = store.listClips(2);
    const QByteArray texts[] = {stored[0].items()[0].representations[0].loadData(),
                                stored[1].items()[0].representations[0].loadData()};
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ClipboardItem item = textItem(texts[++round % 2]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.record(item, limits, 1 << 20, 1 << 20));
    }
}
BENCHMARK(BM_DuplicateRefresh)->Arg(10000)->Unit(benchmark::kMillisecond);

// The in-memory part of every save: the manifest's compact JSON.
void BM_EncodeManifest(benchmark::State &state)
{
    const ClipboardHistoryStore store(PreparedHistory::ofSize(state.range(0)).rootURL(), fileSystem,
                                      systemClock);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.manifest().encoded());
    state.SetBytesProcessed(state.iterations() * store.manifest().encoded().size());
}
BENCHMARK(BM_EncodeManifest)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pellora
