#include "platform/image/UncompressedPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pellora {

namespace {

// The largest block deflate stores without compressing.
constexpr std::size_t storedBlockLimit = 65535;

struct PixelLayout {
    QImage::Format format;
    int bitDepth;
    int colourType; // 2: RGB, 6: RGBA
    int bytesPerPixel;
};

PixelLayout layoutFor(const QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    if (image.depth() > 32) {
        return alpha ? PixelLayout{QImage::Format_RGBA64, 16, 6, 8}
                     : PixelLayout{QImage::Format_RGBX64, 16, 6, 8};
    }
    return alpha ? PixelLayout{QImage::Format_RGBA8888, 8, 6, 4}
                 : PixelLayout{QImage::Format_RGB888, 8, 2, 3};
}

class PngWriter {
public:
    explicit PngWriter(qsizetype expectedSize) { m_bytes.reserve(expectedSize); }

    void raw(const void *data, std::size_t size)
    {
        m_bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
    void bigEndian32(std::uint32_t value)
    {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24),
                                        static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value)};
        raw(bytes, 4);
    }

    // Starts a chunk of the given length and type; its data follows, then endChunk.
    void beginChunk(std::uint32_t length, const char type[4])
    {
        bigEndian32(length);
        m_chunkStart = m_bytes.size();
        raw(type, 4);
    }
    void endChunk()
    {
        const auto *start = reinterpret_cast<const Bytef *>(m_bytes.constData() + m_chunkStart);
        bigEndian32(std::uint32_t(
            crc32(crc32(0, nullptr, 0), start, uInt(m_bytes.size() - m_chunkStart))));
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
    qsizetype m_chunkStart = 0;
};

// Deflate's stored blocks over data of a known total size, with its Adler-32.
class StoredBlocks {
public:
    StoredBlocks(PngWriter &png, std::size_t total)
        : m_png(png)
        , m_left(total)
    {
    }

    void append(const unsigned char *data, std::size_t size)
    {
        while (size > 0) {
            if (m_leftInBlock == 0)
                beginBlock();
            const std::size_t taken = std::min(size, m_leftInBlock);
            m_png.raw(data, taken);
            m_adler = adler32_z(m_adler, data, taken);
            m_leftInBlock -= taken;
            m_left -= taken;
            data += taken;
            size -= taken;
        }
    }

    std::uint32_t adler() const { return std::uint32_t(m_adler); }

private:
    void beginBlock()
    {
        const std::size_t size = std::min(storedBlockLimit, m_left);
        const bool last = size == m_left;
        const unsigned char header[5] = {
            static_cast<unsigned char>(last ? 1 : 0), static_cast<unsigned char>(size),
            static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(~size),
            static_cast<unsigned char>(~size >> 8)};
        m_png.raw(header, 5);
        m_leftInBlock = size;
    }

    PngWriter &m_png;
    std::size_t m_left;
    std::size_t m_leftInBlock = 0;
    uLong m_adler = adler32(0, nullptr, 0);
};

// Row data as PNG keeps it: big-endian samples.
void copyRow(unsigned char *target, const uchar *source, qsizetype size, int bitDepth)
{
    if (bitDepth == 8) {
        std::memcpy(target, source, std::size_t(size));
        return;
    }
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        std::uint16_t sample;
        std::memcpy(&sample, source + i, 2);
        target[i] = static_cast<unsigned char>(sample >> 8);
        target[i + 1] = static_cast<unsigned char>(sample);
    }
}

} // namespace

std::optional<QByteArray> uncompressedPngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const PixelLayout layout = layoutFor(image);
    const QImage pixels = image.convertToFormat(layout.format);
    if (pixels.isNull())
        return std::nullopt;
    const std::size_t width = std::size_t(pixels.width());
    const std::size_t height = std::size_t(pixels.height());
    const std::size_t rowBytes = 1 + width * std::size_t(layout.bytesPerPixel);
    const std::size_t filtered = rowBytes * height;
    const std::size_t blocks = std::max<std::size_t>(1, (filtered + storedBlockLimit - 1) /
                                                            storedBlockLimit);
    const std::size_t deflated = 2 + filtered + blocks * 5 + 4;
    if (deflated > 0x7fffffffu)
        return std::nullopt; // more than one chunk can hold; never within the decoding bound

    PngWriter png(qsizetype(8 + 25 + 12 + deflated + 12));
    png.raw("\x89PNG\r\n\x1a\n", 8);
    png.beginChunk(13, "IHDR");
    png.bigEndian32(std::uint32_t(width));
    png.bigEndian32(std::uint32_t(height));
    const unsigned char header[5] = {static_cast<unsigned char>(layout.bitDepth),
                                     static_cast<unsigned char>(layout.colourType), 0, 0, 0};
    png.raw(header, 5);
    png.endChunk();

    // The filtered rows (each a zero filter byte, then its samples), in stored blocks.
    png.beginChunk(std::uint32_t(deflated), "IDAT");
    png.raw("\x78\x01", 2);
    StoredBlocks stored(png, filtered);
    std::vector<unsigned char> row(rowBytes);
    for (std::size_t y = 0; y < height; ++y) {
        copyRow(row.data() + 1, pixels.constScanLine(int(y)), qsizetype(rowBytes - 1),
                layout.bitDepth);
        stored.append(row.data(), rowBytes);
    }
    png.bigEndian32(stored.adler());
    png.endChunk();
    png.beginChunk(0, "IEND");
    png.endChunk();
    return png.take();
}

} // namespace pellora
