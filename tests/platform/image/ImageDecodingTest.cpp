#include "platform/image/ImageDecoding.h"

#include "platform/image/ImageFixtures.h"

#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace imagefixtures;

QByteArray hugeDimensionsPng()
{
    QFile file(QStringLiteral(PELLORA_FIXTURES_DIR "/image/huge-dimensions.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ImageDecoding, ReadsEveryInstalledClipboardFormat)
{
    const QImage picture = samplePicture();
    for (const char *format : {"PNG", "TIFF", "JPEG", "WEBP"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(picture, format);
        ASSERT_FALSE(bytes.isEmpty()) << "no image plugin writes " << format;
        const std::optional<QImage> decoded = decodeImage(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), picture.size());
    }
    // Qt reads GIF but cannot write it: a one-pixel GIF written out by hand.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                         "\x00\x02\x02D\x01\x00;",
                         43);
    const std::optional<QImage> decodedGif = decodeImage(gif);
    ASSERT_TRUE(decodedGif);
    EXPECT_EQ(decodedGif->size(), QSize(1, 1));
}

TEST(ImageDecoding, RefusesWhatMakesNoPicture)
{
    EXPECT_EQ(decodeImage(QByteArray()), std::nullopt);
    EXPECT_EQ(decodeImage(QByteArray("plain text, not a picture")), std::nullopt);
    // A PNG cut off after its header.
    EXPECT_EQ(decodeImage(encoded(samplePicture(), "PNG").left(40)), std::nullopt);
}

TEST(ImageDecoding, DecodesOnlyTheDeclaredOrACommonFormat)
{
    const QImage picture = samplePicture();
    const QByteArray png = encoded(picture, "PNG");
    EXPECT_TRUE(decodeImage(png, maximumDecodedPixelCount, "png"));
    EXPECT_EQ(decodeImage(png, maximumDecodedPixelCount, "jpeg"), std::nullopt);
    EXPECT_EQ(announcedImageSize(png, "png"), picture.size());
    EXPECT_EQ(announcedImageSize(png, "tiff"), std::nullopt);

    // Formats an installed plugin reads but the clipboard never declares are not tried, neither
    // under a picture type nor from their content.
    for (const char *format : {"ICNS", "ICO", "TGA", "BMP"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(picture, format);
        if (bytes.isEmpty())
            continue;
        EXPECT_EQ(decodeImage(bytes), std::nullopt);
        EXPECT_EQ(decodeImage(bytes, maximumDecodedPixelCount, "png"), std::nullopt);
        EXPECT_EQ(announcedImageSize(bytes), std::nullopt);
    }
}

TEST(ImageDecoding, RefusesPicturesAboveThePixelBound)
{
    const QByteArray huge = hugeDimensionsPng();
    ASSERT_FALSE(huge.isEmpty());
    EXPECT_EQ(decodeImage(huge), std::nullopt);

    const QByteArray fourByThree = encoded(samplePicture(), "PNG");
    EXPECT_EQ(decodeImage(fourByThree, 11), std::nullopt);
    EXPECT_TRUE(decodeImage(fourByThree, 12));
}

TEST(ImageDecoding, TellsWhyNoImageCameOut)
{
    using Failure = DecodedImage::Failure;
    const QByteArray fourByThree = encoded(samplePicture(), "PNG");
    const struct {
        const char *name;
        QByteArray bytes;
        std::int64_t maximumPixels;
        Failure failure;
        QSize refusedSize;
    } cases[] = {
        {"decoded", fourByThree, 12, Failure::none, {}},
        {"no bytes", {}, maximumDecodedPixelCount, Failure::undecodable, {}},
        {"text", "plain text", maximumDecodedPixelCount, Failure::undecodable, {}},
        {"truncated", fourByThree.left(40), maximumDecodedPixelCount, Failure::undecodable, {}},
        {"one pixel over", fourByThree, 11, Failure::tooLarge, QSize(4, 3)},
        {"announced size", hugeDimensionsPng(), maximumDecodedPixelCount, Failure::tooLarge,
         QSize(100000, 100000)},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const DecodedImage decoded =
            decodeBoundedImage(testCase.bytes, {.maximumPixels = testCase.maximumPixels});
        EXPECT_EQ(decoded.failure, testCase.failure);
        EXPECT_EQ(decoded.refusedSize, testCase.refusedSize);
        EXPECT_EQ(decoded.image.isNull(), testCase.failure != Failure::none);
    }
}

TEST(ImageDecoding, TurnsPhotosStoredSidewaysUprightOnRequest)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    ASSERT_TRUE(writer.supportsOption(QImageIOHandler::ImageTransformation));
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(samplePicture()));

    const DecodedImage upright = decodeBoundedImage(bytes, {.appliesOrientation = true});
    ASSERT_EQ(upright.failure, DecodedImage::Failure::none);
    EXPECT_EQ(upright.image.size(), QSize(3, 4));
}

} // namespace
} // namespace pellora
