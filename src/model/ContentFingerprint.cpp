#include "model/ContentFingerprint.h"

#include "model/ClipboardDataError.h"
#include "model/ClipboardUrl.h"
#include "model/ContentText.h"
#include "platform/crypto/Crypto.h"
#include "platform/image/ImageDecoding.h"
#include "platform/image/UncompressedPng.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"

#include <QStringList>
#include <algorithm>

namespace pellora {

namespace {

std::optional<QByteArray> loadedBytes(const ClipboardRepresentation &representation)
{
    try {
        return representation.loadData();
    } catch (const ClipboardDataError &) {
        return std::nullopt;
    }
}

std::optional<QString> loadedUtf8Text(const ClipboardRepresentation &representation)
{
    const std::optional<QByteArray> bytes = loadedBytes(representation);
    if (!bytes)
        return std::nullopt;
    return text::decodeUtf8Strict(*bytes);
}

// The text a parsed file-URL representation is fingerprinted by: a file URL in its
// standardized, fully encoded form; any other URL as it was written.
QString fingerprintedUrlText(const QString &writtenText, const QUrl &url)
{
    if (!url.isLocalFile())
        return writtenText;
    return clipboardurl::standardizedFileUrl(url).toString(QUrl::FullyEncoded);
}

QString fileEntry(const ClipboardRepresentation &representation)
{
    if (const std::optional<QString> written = loadedUtf8Text(representation)) {
        if (const std::optional<QUrl> url = clipboardurl::parse(*written))
            return dataFingerprint(u"file", fingerprintedUrlText(*written, *url).toUtf8());
    }
    return storedValueFingerprint(u"file", representation);
}

QString textFingerprint(const ClipboardRepresentation &representation)
{
    if (const std::optional<QString> written = loadedUtf8Text(representation))
        return dataFingerprint(u"text", normalizedLineEndingsUtf8(*written));
    return storedValueFingerprint(u"text", representation);
}

// The picture's PNG form without compression: the bytes only need to be the same for the same
// picture each time, and compressing them cost more than everything else in a capture.
QString imageFingerprint(const ClipboardRepresentation &representation)
{
    if (const std::optional<QByteArray> bytes = loadedBytes(representation)) {
        if (const std::optional<QImage> image =
                decodeImage(*bytes, maximumDecodedPixelCount,
                            imageFormatOfPasteboardType(representation.type))) {
            if (const std::optional<QByteArray> png = uncompressedPngData(*image))
                return dataFingerprint(u"image", *png);
        }
    }
    return storedValueFingerprint(u"image", representation);
}

QString otherContentFingerprint(const QList<ClipboardRepresentation> &representations)
{
    QList<ClipboardRepresentation> chosen;
    for (const ClipboardRepresentation &representation : representations) {
        if (representation.type == PasteboardType::rtf ||
            representation.type == PasteboardType::html) {
            chosen.append(representation);
        }
    }
    if (chosen.isEmpty()) {
        chosen = representations;
        sortRepresentations(chosen);
    }
    QStringList entries;
    entries.reserve(chosen.size());
    for (const ClipboardRepresentation &representation : chosen)
        entries.append(storedValueFingerprint(representation.type, representation));
    return entries.join(u'|');
}

} // namespace

QString dataFingerprint(QStringView kind, QByteArrayView bytes)
{
    return kind.toString() + u':' + QString::number(bytes.size()) + u':' + sha256Hex(bytes);
}

QString storedValueFingerprint(QStringView prefix, const ClipboardRepresentation &representation)
{
    return prefix.toString() + u':' + QString::number(representation.byteCount) + u':' +
           representation.contentHash.toString();
}

QByteArray normalizedLineEndingsUtf8(QStringView text)
{
    QString normalized = text.toString();
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    return normalized.toUtf8();
}

void sortRepresentations(QList<ClipboardRepresentation> &representations)
{
    // Unicode text order: canonically equivalent identifiers are equal, others compare by code
    // point (UTF-8 byte order), which for ASCII identifiers is plain byte order.
    auto orderKey = [](const QString &type) { return text::nfc(type).toUtf8(); };
    std::stable_sort(representations.begin(), representations.end(),
                     [&](const ClipboardRepresentation &a, const ClipboardRepresentation &b) {
                         return a.type != b.type && orderKey(a.type) < orderKey(b.type);
                     });
}

QString payloadFingerprint(const QList<ClipboardRepresentation> &representations)
{
    QStringList fileEntries;
    for (const ClipboardRepresentation &representation : representations) {
        if (representation.type == PasteboardType::fileURL)
            fileEntries.append(fileEntry(representation));
    }
    if (!fileEntries.isEmpty())
        return fileEntries.join(u'|');

    for (const ClipboardRepresentation &representation : representations) {
        if (representation.type == PasteboardType::string)
            return textFingerprint(representation);
    }
    for (const ClipboardRepresentation &representation : representations) {
        if (isImagePasteboardType(representation.type))
            return imageFingerprint(representation);
    }
    return otherContentFingerprint(representations);
}

QString duplicateFingerprint(const std::optional<QString> &editedText,
                             const QList<ClipboardPayloadItem> &items)
{
    if (editedText)
        return dataFingerprint(u"text", normalizedLineEndingsUtf8(*editedText));
    QStringList pieces;
    pieces.reserve(items.size());
    for (qsizetype position = 0; position < items.size(); ++position) {
        pieces.append(QString::number(position) + u'[' +
                      payloadFingerprint(items[position].representations) + u']');
    }
    return pieces.join(u"||");
}

} // namespace pellora
