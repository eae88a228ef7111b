#include "platform/image/ImageDecoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace pellora {

namespace {

bool exceeds(QSize size, std::int64_t maximumPixels)
{
    return size.isValid() &&
           static_cast<std::int64_t>(size.width()) * size.height() > maximumPixels;
}

DecodedImage failure(DecodedImage::Failure why, QSize refusedSize = {})
{
    return DecodedImage{QImage(), why, refusedSize};
}

} // namespace

DecodedImage decodeBoundedImage(QByteArrayView bytes, ImageDecodingOptions options)
{
    if (bytes.isEmpty())
        return failure(DecodedImage::Failure::undecodable);
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return failure(DecodedImage::Failure::undecodable);

    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (options.appliesOrientation)
        reader.setAutoTransform(true);
    // Qt's own limit (in megabytes) backs up the size check for formats that report no size
    // before decoding.
    reader.setAllocationLimit(static_cast<int>((options.maximumPixels * 4 + (1 << 20) - 1) >> 20));
    const QSize announcedSize = reader.size();
    if (exceeds(announcedSize, options.maximumPixels))
        return failure(DecodedImage::Failure::tooLarge, announcedSize);

    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return failure(DecodedImage::Failure::undecodable);
    if (exceeds(image.size(), options.maximumPixels))
        return failure(DecodedImage::Failure::tooLarge, image.size());
    return DecodedImage{std::move(image), DecodedImage::Failure::none, QSize()};
}

std::optional<QImage> decodeImage(QByteArrayView bytes, std::int64_t maximumPixels)
{
    DecodedImage decoded = decodeBoundedImage(bytes, {.maximumPixels = maximumPixels});
    if (decoded.failure != DecodedImage::Failure::none)
        return std::nullopt;
    return std::move(decoded.image);
}

} // namespace pellora
