#include "model/ImageDecoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QSize>

namespace pellora {

namespace {

bool fitsWithin(QSize size, std::int64_t maximumPixels)
{
    return size.width() > 0 && size.height() > 0 &&
           static_cast<std::int64_t>(size.width()) * size.height() <= maximumPixels;
}

} // namespace

std::optional<QImage> decodeImage(QByteArrayView bytes, std::int64_t maximumPixels)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;

    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Qt's own limit (in megabytes) backs up the size check for formats that report no size
    // before decoding.
    reader.setAllocationLimit(static_cast<int>((maximumPixels * 4 + (1 << 20) - 1) >> 20));
    const QSize announcedSize = reader.size();
    if (announcedSize.isValid() && !fitsWithin(announcedSize, maximumPixels))
        return std::nullopt;

    QImage image;
    if (!reader.read(&image) || image.isNull() || !fitsWithin(image.size(), maximumPixels))
        return std::nullopt;
    return image;
}

} // namespace pellora
