#pragma once

#include <QByteArrayView>
#include <QImage>
#include <cstdint>
#include <optional>

namespace pellora {

// The most pixels an image from the clipboard may have to be decoded: 64 megapixels, 256 MB
// at four bytes per pixel. Larger pictures are treated as undecodable rather than risk
// exhausting memory on a hostile or absurd image.
inline constexpr std::int64_t maximumDecodedPixelCount = 64LL * 1024 * 1024;

// The first frame of an encoded image (PNG, TIFF, JPEG, GIF, WebP, and whatever else the
// installed image plugins read). None when the bytes make no image, or when the image is
// larger than maximumPixels; the size is checked before any pixel is decoded.
std::optional<QImage> decodeImage(QByteArrayView bytes,
                                  std::int64_t maximumPixels = maximumDecodedPixelCount);

} // namespace pellora
