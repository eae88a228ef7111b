#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>
#include <cstdint>
#include <optional>

namespace pellora {

// The most pixels an image may have to be decoded: 64 megapixels, 256 MB at four bytes per
// pixel (Qt's own allocation limit). Larger pictures are refused rather than risk exhausting
// memory on a hostile or absurd image; every decoder in the program uses this bound unless
// its caller asks for a smaller one.
inline constexpr std::int64_t maximumDecodedPixelCount = 64LL * 1024 * 1024;

// The formats decoded when the caller names none, by the names Qt's image reader gives them:
// the picture formats of the clipboard. Others an installed plugin could read (icons, old
// bitmap and animation formats) are never tried: their readers are not built for hostile bytes.
const QList<QByteArray> &commonImageFormats();

struct ImageDecodingOptions {
    std::int64_t maximumPixels = maximumDecodedPixelCount;
    // The one format the bytes are declared to be in ("png"); empty: whichever of the common
    // formats the content shows.
    QByteArray format;
    // Photos stored sideways (an orientation tag) are turned upright.
    bool appliesOrientation = false;
};

// What decoding gave: the image, or why there is none.
struct DecodedImage {
    enum class Failure { none, undecodable, tooLarge };

    QImage image;
    Failure failure = Failure::none;
    // tooLarge: the size the image announced or had.
    QSize refusedSize;
};

// The first frame of an encoded image in the declared format, or in one of the common formats
// when none is declared. Images larger than maximumPixels are refused from their announced
// size before any pixel is decoded, and again from the decoded size for formats that announce
// none; no decoder may allocate more than such an image takes.
DecodedImage decodeBoundedImage(QByteArrayView bytes, ImageDecodingOptions options = {});

// The width and height an encoded image (format as for decoding) announces in its header, read
// without decoding a pixel, so it costs the same for any size; none when the bytes make no
// image or announce none.
std::optional<QSize> announcedImageSize(QByteArrayView bytes, const QByteArray &format = {});

// The decoded image, or none when the bytes make no image or one larger than maximumPixels.
std::optional<QImage> decodeImage(QByteArrayView bytes,
                                  std::int64_t maximumPixels = maximumDecodedPixelCount,
                                  const QByteArray &format = {});

} // namespace pellora
