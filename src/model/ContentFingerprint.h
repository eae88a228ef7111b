#pragma once

#include "model/ClipboardPayloadItem.h"
#include "model/ClipboardRepresentation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// Content fingerprints: texts that are equal for two entries exactly when they hold the same
// content in the sense the history uses for duplicates. They are stored and compared with
// fresh ones across runs, so every prefix, separator and order here is part of the data.
namespace pellora {

// "<kind>:<byte count>:<sha-256 hex>" of the bytes.
QString dataFingerprint(QStringView kind, QByteArrayView bytes);
// "<prefix>:<byteCount>:<contentHash>" from what the representation records; reads no bytes.
QString storedValueFingerprint(QStringView prefix, const ClipboardRepresentation &representation);

// CR LF and then lone CR become LF; the result as UTF-8.
QByteArray normalizedLineEndingsUtf8(QStringView text);

// Stable sort by type in ascending UTF-16 code unit order (byte order for ASCII types).
void sortRepresentations(QList<ClipboardRepresentation> &representations);

// The fingerprint of one payload item's representations (in stored order): file rule, text
// rule, image rule, or the stored-value forms of the rest.
QString payloadFingerprint(const QList<ClipboardRepresentation> &representations);

// The fingerprint of an entry: the text fingerprint of its edited text when present,
// otherwise "<i>[<payload fingerprint>]" per payload item joined with "||".
QString duplicateFingerprint(const std::optional<QString> &editedText,
                             const QList<ClipboardPayloadItem> &items);

} // namespace pellora
