#include "model/RelativePath.h"

#include "model/TextCursor.h"
#include "platform/json/Json.h"

#include <limits>

namespace pellora {

namespace {

constexpr std::u16string_view blobsFolder = u"Blobs/";
constexpr std::u16string_view blobSuffix = u".blob";
// After which bytes of a UUID its text has a dash.
constexpr bool dashAfterByte(std::size_t byte)
{
    return byte == 3 || byte == 5 || byte == 7 || byte == 9;
}

// A UUID in upper case with its four dashes, as json::uuidString writes it.
template <typename Text> std::optional<QUuid> readUpperCaseUuid(TextCursor<Text> &cursor)
{
    std::array<std::uint8_t, 16> bytes;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        const std::optional<std::uint8_t> read = cursor.hexByte(TextCursor<Text>::HexCase::upper);
        if (!read || (dashAfterByte(byte) && !cursor.literal(u"-")))
            return std::nullopt;
        bytes[byte] = *read;
    }
    // The bytes in the order the text spells them, as RFC 4122 lays them out.
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool fitsBlobIndex(qsizetype index)
{
    return index >= 0 && std::uint64_t(index) <= std::numeric_limits<std::uint32_t>::max();
}

} // namespace

// A blob named exactly as spell names it: only then does spelling it again give the same text.
template <typename Text> std::optional<BlobName> BlobPathSpelling::read(Text text)
{
    constexpr std::uint64_t largestIndex = std::numeric_limits<std::uint32_t>::max();
    TextCursor<Text> cursor(text);
    if (!cursor.literal(blobsFolder))
        return std::nullopt;
    const std::optional<QUuid> clipID = readUpperCaseUuid(cursor);
    if (!clipID || !cursor.literal(u"/"))
        return std::nullopt;
    const std::optional<std::uint64_t> payloadIndex = cursor.decimal(largestIndex);
    if (!payloadIndex || !cursor.literal(u"-"))
        return std::nullopt;
    const std::optional<std::uint64_t> representationIndex = cursor.decimal(largestIndex);
    if (!representationIndex || !cursor.literal(blobSuffix) || !cursor.atEnd())
        return std::nullopt;
    return BlobName{*clipID, std::uint32_t(*payloadIndex), std::uint32_t(*representationIndex)};
}

template std::optional<BlobName> BlobPathSpelling::read(QStringView text);
template std::optional<BlobName> BlobPathSpelling::read(std::string_view text);

QStringView BlobPathSpelling::spell(const BlobName &blob, TextBuffer &buffer)
{
    char16_t *out = spellLiteral(blobsFolder, buffer.data());
    out = json::spellUuid(blob.clipID, out);
    *out++ = u'/';
    out = spellDecimal(blob.payloadIndex, out);
    *out++ = u'-';
    out = spellDecimal(blob.representationIndex, out);
    out = spellLiteral(blobSuffix, out);
    return QStringView(buffer.data(), out - buffer.data());
}

std::size_t BlobPathSpelling::hash(const BlobName &blob, std::size_t seed)
{
    return qHashMulti(seed, blob.clipID, blob.payloadIndex, blob.representationIndex);
}

RelativePath blobRelativePath(const QUuid &clipID, qsizetype payloadIndex,
                              qsizetype representationIndex)
{
    if (fitsBlobIndex(payloadIndex) && fitsBlobIndex(representationIndex))
        return RelativePath(
            BlobName{clipID, std::uint32_t(payloadIndex), std::uint32_t(representationIndex)});
    return RelativePath(QStringLiteral("Blobs/") + json::uuidString(clipID) + u'/' +
                        blobFileName(payloadIndex, representationIndex));
}

std::optional<QUuid> blobClipID(const RelativePath &path)
{
    if (const BlobName *blob = path.value())
        return blob->clipID;
    return std::nullopt;
}

QString blobFileName(qsizetype payloadIndex, qsizetype representationIndex)
{
    return QString::number(payloadIndex) + u'-' + QString::number(representationIndex) +
           QStringLiteral(".blob");
}

} // namespace pellora
