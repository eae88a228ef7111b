#include "platform/image/UncompressedPng.h"

#include "platform/image/ImageFixtures.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace imagefixtures;

// Fingerprints hash these bytes and are stored: they must never change for a picture. The
// expected bytes were built independently (Python's zlib at level 0).
TEST(UncompressedPng, GivesFixedBytesForAPicture)
{
    QImage opaque(2, 1, QImage::Format_RGB32);
    opaque.setPixel(0, 0, qRgb(255, 0, 0));
    opaque.setPixel(1, 0, qRgb(0, 255, 0));
    EXPECT_EQ(uncompressedPngData(opaque)->toHex(),
              "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000001249444154"
              "7801010700f8ff00ff000000ff0007ff01ffc50ee26a0000000049454e44ae426082");

    QImage translucent(1, 1, QImage::Format_ARGB32);
    translucent.setPixel(0, 0, qRgba(0, 0, 255, 128));
    EXPECT_EQ(uncompressedPngData(translucent)->toHex(),
              "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c48900000010494441"
              "547801010500faff000000ff8002830180fd4fa3280000000049454e44ae426082");

    EXPECT_FALSE(uncompressedPngData(QImage()));
}

TEST(UncompressedPng, ReadsBackAsTheSamePictureWhateverItsFormat)
{
    // Large enough for several deflate blocks of 65,535 bytes.
    QImage picture = samplePicture().scaled(300, 200).convertToFormat(QImage::Format_ARGB32);
    const std::optional<QByteArray> png = uncompressedPngData(picture);
    ASSERT_TRUE(png);
    EXPECT_GT(png->size(), 300 * 200 * 4);
    const QImage decoded = QImage::fromData(*png, "PNG");
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), picture);

    EXPECT_EQ(uncompressedPngData(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              png);
    EXPECT_EQ(uncompressedPngData(picture.convertToFormat(QImage::Format_RGBA8888)), png);

    // Deep pictures keep their 16-bit samples.
    const QImage deep = picture.convertToFormat(QImage::Format_RGBA64);
    const QImage deepDecoded = QImage::fromData(*uncompressedPngData(deep), "PNG");
    EXPECT_EQ(deepDecoded.depth(), 64);
    EXPECT_EQ(deepDecoded.convertToFormat(QImage::Format_ARGB32), picture);
}

} // namespace
} // namespace pellora
