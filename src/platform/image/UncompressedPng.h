#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace pellora {

// The PNG form of an image whose bytes depend on its pixels alone: 8-bit RGB, or RGBA when the
// image has an alpha channel (16 bits per channel for images deeper than 8), no filtering,
// deflate without compression and no chunk beyond IHDR, IDAT and IEND. Costs little more than
// a copy of the pixels, and gives the same bytes for the same picture whatever format it was
// decoded from and whatever image library is installed. None for a null image.
std::optional<QByteArray> uncompressedPngData(const QImage &image);

} // namespace pellora
