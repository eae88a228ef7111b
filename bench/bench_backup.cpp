// links: pellora_backup
//
// The portable backup engine: export and validation of 1,000 text clips and of a 100 MB
// image history, plain and sealed with a password. The image history is read from blob files
// on disk, as the history store hands it over; validation checks the file against an empty
// history (a fresh installation).

#include "backup/PortableBackupRecords.h"
#include "backup/PortableBackupService.h"
#include "model/ClipboardItem.h"
#include "platform/crypto/Crypto.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace pellora {
namespace {

const QString password = QStringLiteral("a backup password");

ClipboardItem textItem(int serial)
{
    const QString text = QStringLiteral("Clip %1: the quick brown fox jumps over the lazy dog, "
                                        "https://example.com/path/%1?query=value")
                             .arg(serial);
    return ClipboardItem({
        .id = QUuid::createUuid(),
        .createdAt = Date{780000000.0 + serial},
        .kind = ClipboardItem::Kind::text,
        .title = text,
        .sourceApplicationName = QStringLiteral("Text Editor"),
        .items = {ClipboardPayloadItem(
            {ClipboardRepresentation(PasteboardType::string, text.toUtf8())})},
    });
}

// A PNG of random pixels (it barely compresses): about 4 MB for 1024 x 1024.
QByteArray noisePng(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random->generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100); // stored, not compressed: noise would not shrink
    return bytes;
}

// About 100 MB of PNG images in blob files, each item file-backed like a stored history item.
struct ImageHistory {
    QTemporaryDir folder;
    QList<ClipboardItem> items;
    qint64 totalBytes = 0;

    ImageHistory()
    {
        PosixFileSystem fileSystem;
        for (int index = 0; totalBytes < 100'000'000; ++index) {
            const QByteArray bytes = noisePng(1024);
            const QString path = folder.filePath(QStringLiteral("%1.blob").arg(index));
            fileSystem.writeFileAtomically(path, bytes);
            items.append(ClipboardItem({
                .id = QUuid::createUuid(),
                .createdAt = Date{780000000.0 + index},
                .kind = ClipboardItem::Kind::image,
                .title = QStringLiteral("Image %1").arg(index),
                .items = {ClipboardPayloadItem(
                    {ClipboardRepresentation(PasteboardType::png, bytes.size(), sha256Hex(bytes),
                                             std::nullopt, QUrl::fromLocalFile(path))})},
            }));
            totalBytes += bytes.size();
        }
    }
};

const QList<ClipboardItem> &textHistory()
{
    static const QList<ClipboardItem> items = [] {
        QList<ClipboardItem> list;
        for (int serial = 0; serial < 1000; ++serial)
            list.append(textItem(serial));
        return list;
    }();
    return items;
}

const ImageHistory &imageHistory()
{
    static const ImageHistory history;
    return history;
}

std::optional<QString> passwordFor(const benchmark::State &state)
{
    return state.range(0) ? std::optional(password) : std::nullopt;
}

void exportHistory(benchmark::State &state, const QList<ClipboardItem> &items)
{
    const PortableBackupService service;
    qint64 fileBytes = 0;
    for (auto _ : state) {
        const QByteArray file = service.exportArchive(items, passwordFor(state));
        fileBytes = file.size();
        benchmark::DoNotOptimize(file.constData());
    }
    state.counters["file_MB"] = double(fileBytes) / 1e6;
}

void validateHistory(benchmark::State &state, const QList<ClipboardItem> &items)
{
    const PortableBackupService service;
    const QByteArray file = service.exportArchive(items, passwordFor(state));
    for (auto _ : state) {
        const BackupImportPlan plan = service.validateArchive(file, passwordFor(state), {});
        benchmark::DoNotOptimize(plan.clips.size());
    }
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

void BM_ExportTextClips(benchmark::State &state)
{
    exportHistory(state, textHistory());
}
void BM_ValidateTextClips(benchmark::State &state)
{
    validateHistory(state, textHistory());
}
void BM_ExportImageHistory(benchmark::State &state)
{
    exportHistory(state, imageHistory().items);
}
void BM_ValidateImageHistory(benchmark::State &state)
{
    validateHistory(state, imageHistory().items);
}

// The content fingerprints that validation computes for the restored images (the model's
// duplicate rule), for telling the engine's own cost from theirs.
void BM_FingerprintRestoredImages(benchmark::State &state)
{
    const PortableBackupService service;
    const QList<ClipboardItem> restored =
        service
            .validateArchive(service.exportArchive(imageHistory().items, std::nullopt),
                             std::nullopt, {})
            .clips;
    for (auto _ : state) {
        for (const ClipboardItem &item : restored)
            benchmark::DoNotOptimize(item.duplicateFingerprint());
    }
}

// The key derivation alone, for comparison with the small backups.
void BM_DeriveBackupKey(benchmark::State &state)
{
    const QByteArray salt(16, 's');
    for (auto _ : state) {
        SecretBytes key(32);
        benchmark::DoNotOptimize(derivePbkdf2HmacSha256(
            key, "a backup password", salt, BackupEncryptionDescriptor::exportIterations));
    }
}

BENCHMARK(BM_ExportTextClips)->ArgName("encrypted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateTextClips)
    ->ArgName("encrypted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportImageHistory)
    ->ArgName("encrypted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ValidateImageHistory)
    ->ArgName("encrypted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FingerprintRestoredImages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeriveBackupKey)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pellora
