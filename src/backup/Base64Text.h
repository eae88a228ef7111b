#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <string_view>

namespace pellora {

// Base64 for the backup file, in one pass over buffers of any size (more than 2 GiB
// included): backups near their size limit hold single strings of well over a gigabyte.

// The complete JSON string token of the Base64 text of bytes: standard alphabet, "="
// padding, no line breaks, and every "/" written escaped as "\/", as the stored forms write
// it. Ready for JsonStreamWriter::rawValue.
QByteArray base64JsonStringToken(QByteArrayView bytes);
// Appends the same token to output (whose spare capacity it uses first).
void appendBase64JsonStringToken(QByteArray &output, QByteArrayView bytes);

// Room enough, as a rule, for the JSON string token of byteCount bytes of random content
// (whose Base64 text has a slash in every 64 characters): for reserving a document's size
// before writing it, so that appending to it does not move it again and again.
qsizetype base64JsonTextCapacity(qsizetype byteCount);

// The bytes of standard, padded Base64 text (length a multiple of four, at most two "=" and
// only at the end); none for anything else, line breaks and white space included.
std::optional<QByteArray> decodeStrictBase64(std::string_view text);
// The same for the raw text between the quotes of a JSON string, where "/" may be written
// escaped as "\/"; any other escape gives none.
std::optional<QByteArray> decodeStrictBase64JsonText(std::string_view rawText);

} // namespace pellora
