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

// Reads an image from bytes that stay where they are.
class ImageBytesReader {
public:
    explicit ImageBytesReader(QByteArrayView bytes)
        : m_data(QByteArray::fromRawData(bytes.data(), bytes.size()))
        , m_buffer(&m_data)
    {
        m_open = !bytes.isEmpty() && m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setDecideFormatFromContent(true);
    }

    bool isOpen() const { return m_open; }
    QImageReader &reader() { return m_reader; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QImageReader m_reader;
    bool m_open = false;
};

} // namespace

std::optional<QSize> announcedImageSize(QByteArrayView bytes)
{
    ImageBytesReader source(bytes);
    if (!source.isOpen())
        return std::nullopt;
    const QSize size = source.reader().size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

DecodedImage decodeBoundedImage(QByteArrayView bytes, ImageDecodingOptions options)
{
    ImageBytesReader source(bytes);
    if (!source.isOpen())
        return failure(DecodedImage::Failure::undecodable);
    QImageReader &reader = source.reader();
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
