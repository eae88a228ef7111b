// links: pellora_storage
//
// The history store on the real file system (atomic writes with fsync): opening a history,
// recording into it and listing it again as the caller does after every change, the memory a
// history holds open, large content (a 4K screenshot, a 100 KB text, a history of 2 MB texts),
// the manifest encoding that every change pays for, what a copy of a 2 MB text writes beside 0,
// 10 and 50 such texts, and a start beside 50.
//
// Histories are "mixed": of ten clips, six one-line texts, one paragraph, one rich text (RTF
// with its plain text), one file (its URL and name) and one small PNG image.

#include "model/ClipboardItem.h"
#include "platform/clock/Clock.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/Json.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/StoredManifest.h"

#include "CopiedItem.h"
#include "HistoryFiles.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <future>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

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

ClipboardItem itemOf(ClipboardItem::Kind kind, const QString &title,
                     QList<ClipboardRepresentation> representations)
{
    return bench::copiedItem(
        systemClock.now(), kind, title, {ClipboardPayloadItem(std::move(representations))},
        {QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor")});
}

ClipboardItem textItem(const QByteArray &text)
{
    return itemOf(ClipboardItem::Kind::text, QString::fromUtf8(text.left(300)),
                  {ClipboardRepresentation(PasteboardType::string, text)});
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ClipboardItem imageItem(const QByteArray &png, QSize size)
{
    return itemOf(ClipboardItem::Kind::image,
                  QStringLiteral("Image %1 x %2").arg(size.width()).arg(size.height()),
                  {ClipboardRepresentation(PasteboardType::png, png)});
}

// Clip serial of a mixed history: what a user's history holds.
ClipboardItem mixedItem(qint64 serial)
{
    switch (serial % 10) {
    case 6:
        return textItem(textOfSize(1200, serial));
    case 7: {
        const QByteArray text = textOfSize(200, serial);
        return itemOf(ClipboardItem::Kind::richText, QString::fromUtf8(text.left(80)),
                      {ClipboardRepresentation(PasteboardType::rtf,
                                               "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}"
                                               "\\f0\\pard " +
                                                   text + "\\par}"),
                       ClipboardRepresentation(PasteboardType::string, text)});
    }
    case 8: {
        const QByteArray path =
            "/home/user/Documents/report-" + QByteArray::number(serial) + ".pdf";
        return itemOf(ClipboardItem::Kind::file, QStringLiteral("report.pdf"),
                      {ClipboardRepresentation(PasteboardType::fileURL, "file://" + path),
                       ClipboardRepresentation(PasteboardType::string, path)});
    }
    case 9: {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(QRgb(0x204060 + serial * 7919)));
        return imageItem(pngOf(image), image.size());
    }
    default:
        return textItem(textOfSize(20 + serial % 60, serial));
    }
}

// A history of the given clips, written straight to disk (no fsync) so that setting up 10,000
// clips takes a moment rather than minutes. Built once per kind and size and kept.
class PreparedHistory {
public:
    template <typename MakeItem> PreparedHistory(qint64 count, MakeItem makeItem)
    {
        const QString root = m_folder.path() + QStringLiteral("/History");
        QList<ClipboardItem> items;
        items.reserve(count);
        for (qint64 serial = count; serial > 0; --serial)
            items.append(makeItem(serial));
        m_manifestBytes = benchhistory::writeHistoryFiles(root, items);
        m_rootURL = QUrl::fromLocalFile(root);
    }

    const QUrl &rootURL() const { return m_rootURL; }
    qsizetype manifestBytes() const { return m_manifestBytes; }

    static PreparedHistory &mixed(qint64 count)
    {
        return cached(QStringLiteral("mixed"), count, &mixedItem);
    }
    // Ten 2 MB texts.
    static PreparedHistory &largeTexts()
    {
        return cached(QStringLiteral("large"), 10,
                      [](qint64 serial) { return textItem(textOfSize(2'000'000, serial)); });
    }

private:
    template <typename MakeItem>
    static PreparedHistory &cached(const QString &kind, qint64 count, MakeItem makeItem)
    {
        static std::map<std::pair<QString, qint64>, std::unique_ptr<PreparedHistory>> histories;
        auto &history = histories[{kind, count}];
        if (!history)
            history = std::make_unique<PreparedHistory>(count, makeItem);
        return *history;
    }

    QTemporaryDir m_folder;
    QUrl m_rootURL;
    qsizetype m_manifestBytes = 0;
};

// Opening a history, and its end. What looks at every clip's folder runs on threads of the
// store's own: the count of missing blob files (which the end waits for) and the tidy-up of
// what crashes left in the folders (which the end stops).
void BM_OpenHistory(benchmark::State &state)
{
    const PreparedHistory &history = PreparedHistory::mixed(state.range(0));
    for (auto _ : state) {
        ClipboardHistoryStore store(history.rootURL(), fileSystem, systemClock);
        benchmark::DoNotOptimize(store.manifest().clips.size());
    }
    state.counters["manifest_MB"] = double(history.manifestBytes()) / 1e6;
}
BENCHMARK(BM_OpenHistory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening a history and waiting until the tidy-up of its clips' folders is done: the work the
// opening hands to its threads, which a start does not wait for.
void BM_OpenUntilTidied(benchmark::State &state)
{
    const PreparedHistory &history = PreparedHistory::mixed(state.range(0));
    for (auto _ : state) {
        ClipboardHistoryStore store(history.rootURL(), fileSystem, systemClock);
        store.waitUntilSaved();
    }
}
BENCHMARK(BM_OpenUntilTidied)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the program does with a history before its first answer: open it, list every clip and
// take the opening's notices (which waits for the count of missing files begun at opening).
void BM_OpenUntilListed(benchmark::State &state)
{
    const PreparedHistory &history = PreparedHistory::mixed(state.range(0));
    std::optional<ClipboardHistoryStore> store;
    for (auto _ : state) {
        store.emplace(history.rootURL(), fileSystem, systemClock);
        benchmark::DoNotOptimize(store->listClips());
        benchmark::DoNotOptimize(store->takeLatestIssue());
        // Freeing the history is the program's exit, not its start.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUntilListed)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a start reads before its first answer when the history was written whole before: the
// newest clips and every pinned one, with the journal applied; the same at any size.
void BM_ReadNewestClips(benchmark::State &state)
{
    const PreparedHistory &history = PreparedHistory::mixed(state.range(0));
    // A session that saves in the background makes the file for a history written before it
    // existed, changed or not.
    {
        ClipboardHistoryStore opened(history.rootURL(), fileSystem, systemClock);
        opened.saveInBackground({});
    }
    for (auto _ : state) {
        const std::optional<ClipboardHistoryStore::NewestClips> newest =
            ClipboardHistoryStore::readNewestClips(history.rootURL(), fileSystem, HistoryLimits{},
                                                   systemClock.now());
        if (!newest)
            state.SkipWithError("no newest clips");
        benchmark::DoNotOptimize(newest);
    }
}
BENCHMARK(BM_ReadNewestClips)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One-line texts of the given size recorded into a full history of state.range(0) clips, one
// per iteration, each followed by `then` (timed too).
template <typename Then>
void recordIntoFullHistory(benchmark::State &state, ClipboardHistoryStore &store,
                           qsizetype textSize, Then then)
{
    const HistoryLimits limits{.maximumItemCount = state.range(0)};
    static qint64 serial = 1'000'000'000;
    // The first capture after opening works out the history's summary once (the sizes and
    // contents it holds): a cost of opening, not of each capture.
    store.record(textItem(textOfSize(textSize, ++serial)), limits, 1 << 20, 1 << 20);
    then();
    for (auto _ : state) {
        state.PauseTiming();
        const ClipboardItem item = textItem(textOfSize(textSize, ++serial));
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.record(item, limits, 1 << 20, 1 << 20));
        then();
    }
}

// What every capture costs on the store's thread when it saves there: a new one-line text
// recorded into a full history (the oldest clip pruned and its folder deleted, both manifest
// files rewritten and synced), then the whole list that the caller publishes.
void BM_RecordThenList(benchmark::State &state)
{
    ClipboardHistoryStore store(PreparedHistory::mixed(state.range(0)).rootURL(), fileSystem,
                                systemClock);
    recordIntoFullHistory(state, store, 60, [&] { benchmark::DoNotOptimize(store.listClips()); });
}
BENCHMARK(BM_RecordThenList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same content copied again: the stored clip moves to the front, no blob is written.
void BM_DuplicateRefresh(benchmark::State &state)
{
    const qint64 count = state.range(0);
    ClipboardHistoryStore store(PreparedHistory::mixed(count).rootURL(), fileSystem, systemClock);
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
    const ClipboardHistoryStore store(PreparedHistory::mixed(state.range(0)).rootURL(), fileSystem,
                                      systemClock);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.manifest().encoded());
    state.SetBytesProcessed(state.iterations() * store.manifest().encoded().size());
}
BENCHMARK(BM_EncodeManifest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reading a manifest into the stored clips, as every start does.
void BM_DecodeManifest(benchmark::State &state)
{
    const PreparedHistory &history = PreparedHistory::mixed(state.range(0));
    const QByteArray bytes =
        fileSystem.readFile(history.rootURL().toLocalFile() + QStringLiteral("/History.json"));
    for (auto _ : state)
        benchmark::DoNotOptimize(StoredManifest::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeManifest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A JSON object of many keys (a hostile settings file or backup), read whole.
void BM_ParseObjectWithManyKeys(benchmark::State &state)
{
    QByteArray text = "{";
    for (qint64 index = 0; index < state.range(0); ++index)
        text += "\"key" + QByteArray::number(index) + "\":" + QByteArray::number(index) + ',';
    text.back() = '}';
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parseJson(text));
}
BENCHMARK(BM_ParseObjectWithManyKeys)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

// A capture until it is durable as the program saves: a one-line text recorded into a full
// history on the store's thread, then the wait for the saving thread to have written it.
void BM_RecordUntilSaved(benchmark::State &state)
{
    ClipboardHistoryStore store(PreparedHistory::mixed(state.range(0)).rootURL(), fileSystem,
                                systemClock);
    store.saveInBackground({});
    recordIntoFullHistory(state, store, 20, [&] { store.waitUntilSaved(); });
}
BENCHMARK(BM_RecordUntilSaved)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A start with a lowered limit: a history of range(0) + 100 clips opened, its clips beyond a
// maximum of 100 dropped and the newest clip answered, as the program does before its first
// answer. With range(1), the range(0) folders are instead what an end left to delete (a
// history of 100 clips beside them), which the opening deletes. The folders are deleted
// meanwhile on a thread of their own: the figure "deletion_ms" is how long that goes on after
// the answer (what a start that deletes them before answering would add).
void BM_StartThatDropsClips(benchmark::State &state)
{
    const qint64 kept = 100;
    double deletionMilliseconds = 0;
    std::optional<QTemporaryDir> folder;
    std::optional<ClipboardHistoryStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        folder.emplace();
        const QString root = folder->path() + QStringLiteral("/History");
        QList<ClipboardItem> items;
        for (qint64 serial = state.range(0) + kept; serial > 0; --serial)
            items.append(textItem(textOfSize(20 + serial % 60, serial)));
        benchhistory::writeHistoryFiles(root, items);
        if (state.range(1) == 1)
            benchhistory::writeHistoryFiles(root, items.mid(0, kept));
        ::sync();
        state.ResumeTiming();

        store.emplace(QUrl::fromLocalFile(root), fileSystem, systemClock);
        store->applyStorageLimits({.maximumItemCount = kept}, systemClock.now());
        benchmark::DoNotOptimize(store->listClips(1));

        state.PauseTiming();
        QElapsedTimer deletion;
        deletion.start();
        store->waitUntilSaved();
        deletionMilliseconds += double(deletion.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    store.reset();
    state.counters["deletion_ms"] = deletionMilliseconds / double(state.iterations());
}
BENCHMARK(BM_StartThatDropsClips)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct MemoryUse {
    // Resident pages of the process.
    std::int64_t resident = 0;
    // Bytes the allocator has handed out and not taken back: what the data itself holds,
    // without the freed space that the heap keeps for reuse.
    std::int64_t allocated = 0;
};

MemoryUse memoryUse()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = statm.readAll().split(' ');
    const struct mallinfo2 heap = mallinfo2();
    return {fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE),
            std::int64_t(heap.uordblks + heap.hblkhd)};
}

// Memory per clip with the history open and idle: the store alone, and the store with the
// listed clips that the caller keeps published. The search text is reported apart, since every
// clip's own text must be held for searching.
void BM_MemoryPerClip(benchmark::State &state)
{
    const qint64 count = state.range(0);
    const PreparedHistory &history = PreparedHistory::mixed(count);
    const auto perClip = [&](std::int64_t bytes) { return double(bytes) / double(count); };
    for (auto _ : state) {
        const MemoryUse before = memoryUse();
        auto store =
            std::make_unique<ClipboardHistoryStore>(history.rootURL(), fileSystem, systemClock);
        const MemoryUse opened = memoryUse();
        QList<ClipboardItem> clips = store->listClips();
        const MemoryUse listed = memoryUse();
        double searchText = 0;
        for (const ClipboardItem &clip : clips)
            searchText += double(clip.searchIndex().heldBytes().size());
        state.counters["search_text_B"] = searchText / double(count);
        state.counters["store_resident_B"] = perClip(opened.resident - before.resident);
        state.counters["store_allocated_B"] = perClip(opened.allocated - before.allocated);
        state.counters["with_list_resident_B"] = perClip(listed.resident - before.resident);
        state.counters["with_list_allocated_B"] = perClip(listed.allocated - before.allocated);
        clips.clear();
        store.reset();
    }
}
BENCHMARK(BM_MemoryPerClip)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 3840 x 2160 screenshot: a desktop of windows, gradients and rows of glyph-like marks,
// changed by one pixel per serial so that every recording is new content.
QByteArray screenshotPng(qint64 serial)
{
    static QImage base = [] {
        QImage image(3840, 2160, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient wallpaper(0, 0, 3840, 2160);
        wallpaper.setColorAt(0, QColor(30, 60, 110));
        wallpaper.setColorAt(1, QColor(120, 40, 90));
        painter.fillRect(image.rect(), wallpaper);
        for (int window = 0; window < 6; ++window) {
            const QRect frame(200 + window * 500, 150 + window * 220, 1600, 1000);
            painter.fillRect(frame, QColor(245, 245, 245));
            painter.fillRect(frame.x(), frame.y(), frame.width(), 48, QColor(60, 60, 70));
            for (int line = 0; line < 40; ++line) {
                for (int glyph = 0; glyph < 120; ++glyph) {
                    if ((glyph * 7 + line * 13 + window) % 9 == 0)
                        continue;
                    painter.fillRect(frame.x() + 20 + glyph * 13, frame.y() + 70 + line * 23,
                                     8 + (glyph + line) % 3, 14, QColor(30, 30, 30));
                }
            }
        }
        return image;
    }();
    QImage image = base;
    image.setPixel(int(serial % 3840), int(serial / 3840 % 2160), qRgb(255, 0, 0));
    return pngOf(image);
}

const HistoryLimits thousandClips{.maximumItemCount = 1000};
constexpr std::int64_t largeContentLimit = std::int64_t(1) << 30;

// A 4K screenshot recorded in one call on the store's thread, into 1,000 clips.
void BM_RecordScreenshot(benchmark::State &state)
{
    ClipboardHistoryStore store(PreparedHistory::mixed(1000).rootURL(), fileSystem, systemClock);
    qint64 serial = 0;
    qsizetype pngBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray png = screenshotPng(++serial);
        pngBytes = png.size();
        const ClipboardItem item = imageItem(png, QSize(3840, 2160));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            store.record(item, thousandClips, largeContentLimit, largeContentLimit));
    }
    state.counters["png_MB"] = double(pngBytes) / 1e6;
}
BENCHMARK(BM_RecordScreenshot)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same screenshot as the application records it: prepared on a worker, committed on the
// store's thread. The time is the whole; "main_thread_ms" is the part on the store's thread.
void BM_RecordScreenshotPrepared(benchmark::State &state)
{
    ClipboardHistoryStore store(PreparedHistory::mixed(1000).rootURL(), fileSystem, systemClock);
    qint64 serial = 0;
    double mainThreadMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ClipboardItem item = imageItem(screenshotPng(++serial), QSize(3840, 2160));
        state.ResumeTiming();
        auto prepared = std::async(std::launch::async, [&] {
                            return store.prepareRecord(item, largeContentLimit, largeContentLimit);
                        }).get();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(store.record(std::move(prepared), thousandClips));
        mainThreadMs += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["main_thread_ms"] = mainThreadMs / double(state.iterations());
}
BENCHMARK(BM_RecordScreenshotPrepared)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 100 KB text recorded into 1,000 clips.
void BM_RecordLargeText(benchmark::State &state)
{
    ClipboardHistoryStore store(PreparedHistory::mixed(1000).rootURL(), fileSystem, systemClock);
    qint64 serial = 2'000'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const ClipboardItem item = textItem(textOfSize(100'000, ++serial));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            store.record(item, thousandClips, largeContentLimit, largeContentLimit));
    }
}
BENCHMARK(BM_RecordLargeText)->Unit(benchmark::kMillisecond);

// A one-line text recorded beside ten 2 MB texts, the history written whole at each change (as
// before saving goes to the background): the large clips' search texts are in files of their
// own, which the manifest only names.
void BM_RecordSmallTextBesideLargeTexts(benchmark::State &state)
{
    ClipboardHistoryStore store(PreparedHistory::largeTexts().rootURL(), fileSystem, systemClock);
    const HistoryLimits keepTheLargeOnes;
    qint64 serial = 3'000'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const ClipboardItem item = textItem(textOfSize(40, ++serial));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            store.record(item, keepTheLargeOnes, largeContentLimit, largeContentLimit));
    }
}
BENCHMARK(BM_RecordSmallTextBesideLargeTexts)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pellora

namespace pellora {
namespace {

// What this process has written so far, through write calls of any kind (the history's files
// and their fsync-ed copies alike), from /proc/self/io.
std::int64_t bytesWrittenSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

std::unique_ptr<PreparedHistory> historyOfTexts(qint64 count, qsizetype size)
{
    return std::make_unique<PreparedHistory>(
        count, [size](qint64 serial) { return textItem(textOfSize(size, serial)); });
}

std::unique_ptr<PreparedHistory> historyOfLargeTexts(qint64 count)
{
    return historyOfTexts(count, 2'000'000);
}

// What one copy of a 2 MB text writes, with 0, 10 and 50 such texts in the history: the
// history saved in the background as the program saves it, and each copy followed by the quiet
// moment in which a journal worth it is folded into the history written whole.
void BM_BytesWrittenPerLargeTextCopy(benchmark::State &state)
{
    const std::unique_ptr<PreparedHistory> history = historyOfLargeTexts(state.range(0));
    ClipboardHistoryStore store(history->rootURL(), fileSystem, systemClock);
    store.saveInBackground({});
    store.waitUntilSaved();
    const HistoryLimits keepThemAll;
    qint64 serial = 4'000'000'000;
    std::int64_t written = 0;
    for (auto _ : state) {
        const ClipboardItem item = textItem(textOfSize(2'000'000, ++serial));
        const std::int64_t before = bytesWrittenSoFar();
        store.record(item, keepThemAll, largeContentLimit, largeContentLimit);
        store.waitUntilSaved();
        std::this_thread::sleep_for(JournalFoldingThread::quietBeforeRewrite +
                                    std::chrono::milliseconds(500));
        store.waitUntilSaved();
        written += bytesWrittenSoFar() - before;
    }
    const double perCopy = double(written) / double(state.iterations());
    state.counters["written_per_copy_MB"] = perCopy / 1e6;
    state.counters["multiple_of_the_copy"] = perCopy / 2e6;
}
BENCHMARK(BM_BytesWrittenPerLargeTextCopy)
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Opening a history of fifty texts of range(1) bytes (2 MB, and 100 bytes to compare with) and
// listing it, as a start does: the time, the memory it holds against what the texts hold, and
// the newest clips read as a start shows them before the whole history ("newest_ms"). The
// history is as the program leaves it; the first opening of one that an earlier version wrote,
// every search text in its records, moves the long ones into files: "first_open_ms".
void BM_StartBesideLargeTexts(benchmark::State &state)
{
    const std::unique_ptr<PreparedHistory> history =
        historyOfTexts(state.range(0), qsizetype(state.range(1)));
    QElapsedTimer firstOpen;
    firstOpen.start();
    {
        ClipboardHistoryStore earlier(history->rootURL(), fileSystem, systemClock);
        earlier.saveInBackground({});
        state.counters["first_open_ms"] = double(firstOpen.nsecsElapsed()) / 1e6;
    }
    double newestMilliseconds = 0;
    for (auto _ : state) {
        const MemoryUse before = memoryUse();
        auto store =
            std::make_unique<ClipboardHistoryStore>(history->rootURL(), fileSystem, systemClock);
        QList<ClipboardItem> clips = store->listClips();
        const MemoryUse listed = memoryUse();
        state.counters["resident_MiB"] = double(listed.resident - before.resident) / 1048576.0;
        state.counters["allocated_MiB"] = double(listed.allocated - before.allocated) / 1048576.0;
        state.counters["texts_MiB"] = double(state.range(0)) * double(state.range(1)) / 1048576.0;
        clips.clear();
        store.reset();

        state.PauseTiming();
        QElapsedTimer newest;
        newest.start();
        benchmark::DoNotOptimize(ClipboardHistoryStore::readNewestClips(
            history->rootURL(), fileSystem, HistoryLimits{}, systemClock.now()));
        newestMilliseconds += double(newest.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["newest_ms"] = newestMilliseconds / double(state.iterations());
}
BENCHMARK(BM_StartBesideLargeTexts)
    ->Args({50, 2'000'000})
    ->Args({50, 100})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace pellora
