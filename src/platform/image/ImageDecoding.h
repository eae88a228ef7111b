#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

namespace pellora {

// The most pixels an image may have to be decoded: 64 megapixels, 256 MB at four bytes per
// pixel (Qt's own allocation limit). Larger pictures are refused rather than risk exhausting
// memory on a hostile or absurd image; every decoder in the program uses this bound unless
// its caller asks for a smaller one.
inline constexpr std::int64_t maximumDecodedPixelCount = 64LL * 1024 * 1024;

struct ImageDecodingOptions {
    std::int64_t maximumPixels = maximumDecodedPixelCount;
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

// The first frame of an encoded image (PNG, TIFF, JPEG, GIF, WebP, and whatever else the
// installed image plugins read). Images larger than maximumPixels are refused from their
// announced size before any pixel is decoded, and again from the decoded size for formats that
// announce none.
DecodedImage decodeBoundedImage(QByteArrayView bytes, ImageDecodingOptions options = {});

// The width and height an encoded image announces in its header, read without decoding a
// pixel, so it costs the same for any size; none when the bytes make no image or announce none.
std::optional<QSize> announcedImageSize(QByteArrayView bytes);

// The decoded image, or none when the bytes make no image or one larger than maximumPixels.
std::optional<QImage> decodeImage(QByteArrayView bytes,
                                  std::int64_t maximumPixels = maximumDecodedPixelCount);

} // namespace pellora
