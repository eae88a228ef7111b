// links: pellora_storage
//
// A long list of files copied at once (a file manager's select-all in a large folder): the
// list is recorded in the history on the real file system, saved as the program saves (the
// journal, folded in the background), and a text copied right after it is recorded next. The
// figure is the time from the start of the list's record to the end of the text's: how long a
// copy made after the list waits before it is in the history. Counters: the history folder's
// size on disk after both.
//
// Each list is 1,000, 10,000 or 100,000 URIs of about 37 bytes, one payload item each.

#include "model/ClipboardItem.h"
#include "platform/clock/Clock.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ClipboardHistoryStore.h"

#include "CopiedItem.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/stat.h>

namespace pellora {
namespace {

PosixFileSystem fileSystem;
SystemClock systemClock;

ClipboardItem itemOf(ClipboardItem::Kind kind, const QString &title,
                     QList<ClipboardPayloadItem> items)
{
    return bench::copiedItem(systemClock.now(), kind, title, std::move(items),
                             {QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus")});
}

// The list as the capture builds it: one payload item per URI, its bytes hashed.
ClipboardItem fileList(qsizetype count)
{
    QList<ClipboardPayloadItem> items;
    items.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        const QByteArray url = "file:///home/user/Pictures/IMG_" +
                               QByteArray::number(index).rightJustified(6, '0') + ".jpg";
        items.append(ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::fileURL, url)}));
    }
    return itemOf(ClipboardItem::Kind::file, QStringLiteral("%1 files").arg(count),
                  std::move(items));
}

ClipboardItem text(const QString &content)
{
    return itemOf(ClipboardItem::Kind::text, content,
                  {ClipboardPayloadItem(
                      {ClipboardRepresentation(PasteboardType::string, content.toUtf8())})});
}

// What the folder's files take on disk, in bytes.
double sizeOnDisk(const QString &folder)
{
    double bytes = 0;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        struct stat status;
        if (::lstat(QFile::encodeName(files.next()).constData(), &status) == 0)
            bytes += double(status.st_blocks) * 512;
    }
    return bytes;
}

void recordFileListThenText(benchmark::State &state)
{
    const qsizetype count = qsizetype(state.range(0));
    // Limits that let the list in: the figure is the cost of storing it.
    const HistoryLimits limits{.maximumItemCount = 200};
    constexpr std::int64_t largeItem = std::int64_t(1) << 40;
    double folderBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        const QString root = folder->filePath(QStringLiteral("History"));
        auto store = std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(root), fileSystem,
                                                             systemClock);
        store->saveInBackground({});
        store->record(text(QStringLiteral("before the list")), limits, largeItem, largeItem);
        ClipboardItem list = fileList(count);
        state.ResumeTiming();

        store->record(list, limits, largeItem, largeItem);
        store->record(text(QStringLiteral("copied right after the list")), limits, largeItem,
                      largeItem);

        state.PauseTiming();
        store->waitUntilSaved();
        folderBytes = sizeOnDisk(root);
        store.reset();
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["folderMB"] = folderBytes / 1e6;
}

BENCHMARK(recordFileListThenText)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(recordFileListThenText)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace pellora
