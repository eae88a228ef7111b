#pragma once

// Real images for the recognition tests: text drawn with a real font and QR codes made by
// zxing-cpp's writer, encoded as PNG like a copied image.

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <string>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace pellora::test {

inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lines of dark text on a background, pixelSize pixels high, a line and a half apart.
inline QImage textImage(const QStringList &lines, int pixelSize, QColor background = Qt::white,
                        QColor ink = Qt::black)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    QImage image(int(longest + 4) * pixelSize * 2 / 3, int(lines.size() + 1) * pixelSize * 2,
                 QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(pixelSize, int(i + 1) * pixelSize * 2, lines[i]);
    return image;
}

// A QR code of the payload, side pixels wide with a quiet zone.
inline QImage qrImage(const QString &payload, int side = 240)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(4);
    const ZXing::BitMatrix matrix = writer.encode(payload.toStdString(), side, side);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

// The images side by side on white, vertically centred.
inline QImage sideBySide(const QList<QImage> &images)
{
    int width = 0;
    int height = 0;
    for (const QImage &image : images) {
        width += image.width() + 20;
        height = std::max(height, image.height());
    }
    QImage combined(width, height, QImage::Format_RGB32);
    combined.fill(Qt::white);
    QPainter painter(&combined);
    int x = 0;
    for (const QImage &image : images) {
        painter.drawImage(x, (height - image.height()) / 2, image);
        x += image.width() + 20;
    }
    return combined;
}

} // namespace pellora::test
