#pragma once

#include "model/ClipboardPayloadItem.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// The seven image types, in order: PNG, TIFF, JPEG, HEIC, HEIF, GIF, WebP.
const QStringList &imagePasteboardTypes();
// Exact, case-sensitive membership in imagePasteboardTypes.
bool isImagePasteboardType(const QString &type);
// The name Qt's image reader gives the format an image type declares ("png" for PNG); empty
// for a type that is no image.
QByteArray imageFormatOfPasteboardType(const QString &type);

// The plain text of an RTF document; none when it cannot be read as one.
std::optional<QString> rtfDocumentText(QByteArrayView bytes);

// HTML turned into text: decoded as UTF-8 (else UTF-16), script and style elements and then
// every tag replaced by one space, the eight entities (&nbsp; &#160; &amp; &lt; &gt; &quot;
// &#39; &apos;, any letter case) decoded in a single pass. White space is left as it is.
// None only when the bytes are neither UTF-8 nor UTF-16.
std::optional<QString> htmlPlainText(QByteArrayView bytes);

// The text of one pasteboard item: its first plain-text representation as UTF-8, else its
// first RTF representation's text, else its first HTML representation's text; none when
// none of them gives text.
std::optional<QString> payloadPlainText(const ClipboardPayloadItem &item);

} // namespace pellora
