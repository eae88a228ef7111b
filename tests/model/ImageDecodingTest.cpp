#include "model/ImageDecoding.h"

#include "ItemFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace itemfixtures;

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

TEST(ImageDecoding, RefusesPicturesAboveThePixelBound)
{
    QFile file(QStringLiteral(PELLORA_FIXTURES_DIR "/model/huge-dimensions.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeImage(file.readAll()), std::nullopt);

    const QByteArray fourByThree = encoded(samplePicture(), "PNG");
    EXPECT_EQ(decodeImage(fourByThree, 11), std::nullopt);
    EXPECT_TRUE(decodeImage(fourByThree, 12));
}

} // namespace
} // namespace pellora
