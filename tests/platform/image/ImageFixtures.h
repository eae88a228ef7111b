#pragma once

// Small encoded pictures for the tests of image decoding and of what is built on it.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace pellora::imagefixtures {

// A small opaque picture, 4 x 3 pixels.
inline QImage samplePicture()
{
    QImage image(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    }
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace pellora::imagefixtures
