#include "model/RelativePath.h"

#include "platform/json/Json.h"

#include <limits>

namespace pellora {

namespace {

constexpr std::u16string_view blobsFolder = u"Blobs/";
constexpr std::u16string_view blobSuffix = u".blob";
constexpr char16_t upperHexDigits[] = u"0123456789ABCDEF";
// The offsets in a UUID's text after which a dash stands, counted in bytes of the UUID.
constexpr bool dashAfterByte(std::size_t byte) { return byte == 3 || byte == 5 || byte == 7 || byte == 9; }

// A UUID's sixteen bytes in the order its text spells them.
std::array<std::uint8_t, 16> bytesOfUuid(const QUuid &uuid)
{
    std::array<std::uint8_t, 16> bytes;
    for (int byte = 0; byte < 4; ++byte)
        bytes[std::size_t(byte)] = std::uint8_t(uuid.data1 >> (24 - 8 * byte));
    for (int byte = 0; byte < 2; ++byte) {
        bytes[std::size_t(4 + byte)] = std::uint8_t(uuid.data2 >> (8 - 8 * byte));
        bytes[std::size_t(6 + byte)] = std::uint8_t(uuid.data3 >> (8 - 8 * byte));
    }
    for (int byte = 0; byte < 8; ++byte)
        bytes[std::size_t(8 + byte)] = uuid.data4[byte];
    return bytes;
}

QUuid uuidOfBytes(const std::array<std::uint8_t, 16> &b)
{
    return QUuid(uint(b[0]) << 24 | uint(b[1]) << 16 | uint(b[2]) << 8 | b[3],
                 ushort(b[4] << 8 | b[5]), ushort(b[6] << 8 | b[7]), b[8], b[9], b[10], b[11],
                 b[12], b[13], b[14], b[15]);
}

char32_t unitAt(QStringView text, qsizetype index)
{
    return text[index].unicode();
}

char32_t unitAt(std::string_view text, qsizetype index)
{
    return static_cast<unsigned char>(text[std::size_t(index)]);
}

int upperHexValue(char32_t unit)
{
    if (unit >= U'0' && unit <= U'9')
        return int(unit - U'0');
    if (unit >= U'A' && unit <= U'F')
        return int(unit - U'A') + 10;
    return -1;
}

// Reads the text of a blob path of the store's form, exactly as ofBlob spells it: a UUID in upper
// case, positions in decimal without leading zeros. Any other text is none, so that a path
// held as a blob always spells the text it was read from.
template <typename Text> class BlobPathParser {
public:
    explicit BlobPathParser(Text text) : m_text(text) {}

    template <typename Blob> std::optional<Blob> parse()
    {
        Blob blob;
        std::optional<QUuid> clipID;
        std::optional<std::uint32_t> payloadIndex;
        std::optional<std::uint32_t> representationIndex;
        if (!literal(blobsFolder) || !(clipID = uuid()) || !literal(u"/") ||
            !(payloadIndex = number()) || !literal(u"-") || !(representationIndex = number()) ||
            !literal(blobSuffix) || m_position != qsizetype(m_text.size()))
            return std::nullopt;
        blob.clipID = *clipID;
        blob.payloadIndex = *payloadIndex;
        blob.representationIndex = *representationIndex;
        return blob;
    }

private:
    bool literal(std::u16string_view expected)
    {
        if (qsizetype(m_text.size()) - m_position < qsizetype(expected.size()))
            return false;
        for (const char16_t unit : expected) {
            if (unitAt(m_text, m_position++) != unit)
                return false;
        }
        return true;
    }

    std::optional<QUuid> uuid()
    {
        std::array<std::uint8_t, 16> bytes;
        for (std::size_t byte = 0; byte < 16; ++byte) {
            if (qsizetype(m_text.size()) - m_position < 2)
                return std::nullopt;
            const int high = upperHexValue(unitAt(m_text, m_position++));
            const int low = upperHexValue(unitAt(m_text, m_position++));
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes[byte] = std::uint8_t(high << 4 | low);
            if (dashAfterByte(byte) && !literal(u"-"))
                return std::nullopt;
        }
        return uuidOfBytes(bytes);
    }

    std::optional<std::uint32_t> number()
    {
        const qsizetype start = m_position;
        std::uint64_t value = 0;
        while (m_position < qsizetype(m_text.size())) {
            const char32_t unit = unitAt(m_text, m_position);
            if (unit < U'0' || unit > U'9')
                break;
            value = value * 10 + (unit - U'0');
            if (value > std::numeric_limits<std::uint32_t>::max())
                return std::nullopt;
            ++m_position;
        }
        const qsizetype digits = m_position - start;
        if (digits == 0 || (digits > 1 && unitAt(m_text, start) == U'0'))
            return std::nullopt;
        return std::uint32_t(value);
    }

    Text m_text;
    qsizetype m_position = 0;
};

bool fitsBlobIndex(qsizetype index)
{
    return index >= 0 && std::uint64_t(index) <= std::numeric_limits<std::uint32_t>::max();
}

} // namespace

RelativePath::RelativePath(const QString &text)
{
    if (const std::optional<Blob> blob = BlobPathParser(QStringView(text)).parse<Blob>())
        m_form = *blob;
    else
        m_form = text;
}

RelativePath RelativePath::fromUtf8(std::string_view utf8)
{
    if (const std::optional<Blob> blob = BlobPathParser(utf8).parse<Blob>())
        return RelativePath(*blob);
    return RelativePath(json::textFromUtf8(utf8));
}

RelativePath RelativePath::ofBlob(const QUuid &clipID, qsizetype payloadIndex,
                                  qsizetype representationIndex)
{
    if (fitsBlobIndex(payloadIndex) && fitsBlobIndex(representationIndex))
        return RelativePath(
            Blob{clipID, std::uint32_t(payloadIndex), std::uint32_t(representationIndex)});
    return RelativePath(QStringLiteral("Blobs/") + json::uuidString(clipID) + u'/' +
                        blobFileName(payloadIndex, representationIndex));
}

QString RelativePath::toString() const
{
    if (const QString *text = std::get_if<QString>(&m_form))
        return *text;
    TextBuffer buffer;
    return text(buffer).toString();
}

QStringView RelativePath::text(TextBuffer &buffer) const
{
    if (const QString *text = std::get_if<QString>(&m_form))
        return *text;
    const Blob &blob = std::get<Blob>(m_form);
    char16_t *out = buffer.data();
    const auto append = [&](std::u16string_view piece) {
        for (const char16_t unit : piece)
            *out++ = unit;
    };
    const auto appendNumber = [&](std::uint32_t value) {
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            *out++ = digits[--count];
    };
    append(blobsFolder);
    const std::array<std::uint8_t, 16> bytes = bytesOfUuid(blob.clipID);
    for (std::size_t byte = 0; byte < 16; ++byte) {
        const std::uint8_t value = bytes[byte];
        *out++ = upperHexDigits[value >> 4];
        *out++ = upperHexDigits[value & 0xF];
        if (dashAfterByte(byte))
            *out++ = u'-';
    }
    *out++ = u'/';
    appendNumber(blob.payloadIndex);
    *out++ = u'-';
    appendNumber(blob.representationIndex);
    append(blobSuffix);
    return QStringView(buffer.data(), out - buffer.data());
}

bool RelativePath::isEmpty() const
{
    const QString *text = std::get_if<QString>(&m_form);
    return text && text->isEmpty();
}

std::optional<QUuid> RelativePath::blobClipID() const
{
    if (const Blob *blob = std::get_if<Blob>(&m_form))
        return blob->clipID;
    return std::nullopt;
}

QString blobFileName(qsizetype payloadIndex, qsizetype representationIndex)
{
    return QString::number(payloadIndex) + u'-' + QString::number(representationIndex) +
           QStringLiteral(".blob");
}

} // namespace pellora
