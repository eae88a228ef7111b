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

// Reads an image from bytes that stay where they are, in the given format only, or in one of
// the common formats the content shows. Open only when the bytes are in such a format.
class ImageBytesReader {
public:
    ImageBytesReader(QByteArrayView bytes, const QByteArray &format)
        : m_data(QByteArray::fromRawData(bytes.data(), bytes.size()))
        , m_buffer(&m_data)
    {
        m_open = !bytes.isEmpty() && m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        if (format.isEmpty()) {
            m_reader.setDecideFormatFromContent(true);
            m_open = m_open && commonImageFormats().contains(m_reader.format());
        } else {
            m_reader.setFormat(format);
            m_reader.setDecideFormatFromContent(false);
        }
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

const QList<QByteArray> &commonImageFormats()
{
    static const QList<QByteArray> formats = {"png", "jpeg", "gif", "tiff", "webp", "heic", "heif"};
    return formats;
}

std::optional<QSize> announcedImageSize(QByteArrayView bytes, const QByteArray &format)
{
    ImageBytesReader source(bytes, format);
    if (!source.isOpen())
        return std::nullopt;
    const QSize size = source.reader().size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

DecodedImage decodeBoundedImage(QByteArrayView bytes, ImageDecodingOptions options)
{
    ImageBytesReader source(bytes, options.format);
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

std::optional<QImage> decodeImage(QByteArrayView bytes, std::int64_t maximumPixels,
                                  const QByteArray &format)
{
    DecodedImage decoded =
        decodeBoundedImage(bytes, {.maximumPixels = maximumPixels, .format = format});
    if (decoded.failure != DecodedImage::Failure::none)
        return std::nullopt;
    return std::move(decoded.image);
}

} // namespace pellora
