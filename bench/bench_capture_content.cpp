// links: pellora_model
// What a capture computes from its content before it is stored: the search form of a long
// text, the search text of a 100 KB text item, and the duplicate fingerprint of a 1 MB PNG.
#include "model/ClipboardItem.h"
#include "model/ContentFingerprint.h"
#include "model/SearchNormalization.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

using namespace pellora;

QString longText(qsizetype size, const QString &word)
{
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += word;
    return text.left(size);
}

// Noise does not compress, so the PNG's size follows its pixels: about a megabyte.
QByteArray noisePng()
{
    const int side = 590;
    QImage image(side, side, QImage::Format_RGB888);
    QRandomGenerator random(37);
    for (int y = 0; y < side; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < side * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void normalizeAscii100KB(benchmark::State &state)
{
    const QString text = longText(100 * 1024, QStringLiteral("Lorem ipsum dolor\tsit amet\n"));
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizedForSearch(text));
}

void normalizeAccented100KB(benchmark::State &state)
{
    const QString text = longText(100 * 1024, QStringLiteral("Crème brûlée für Straße\u00A0"));
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizedForSearch(text));
}

void splitAccented100KB(benchmark::State &state)
{
    const QString text = longText(100 * 1024, QStringLiteral("Crème brûlée für Straße\u00A0"));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitOnWhitespace(text));
}

void searchTextOf100KBItem(benchmark::State &state)
{
    const QByteArray text = longText(100 * 1024, QStringLiteral("lorem ipsum dolor sit amet "))
                                .toUtf8();
    ClipboardItem::Fields fields;
    fields.title = QStringLiteral("lorem ipsum");
    fields.items = {ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::string, text)})};
    const ClipboardItem item(std::move(fields));
    for (auto _ : state)
        benchmark::DoNotOptimize(item.updatingDetails(QStringLiteral("t"), std::nullopt,
                                                      std::nullopt));
}

void fingerprintOf1MBPng(benchmark::State &state)
{
    const QList<ClipboardPayloadItem> items = {
        ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::png, noisePng())})};
    for (auto _ : state)
        benchmark::DoNotOptimize(duplicateFingerprint(std::nullopt, items));
}

} // namespace

BENCHMARK(normalizeAscii100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(normalizeAccented100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(splitAccented100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(searchTextOf100KBItem)->Unit(benchmark::kMillisecond);
BENCHMARK(fingerprintOf1MBPng)->Unit(benchmark::kMillisecond);
