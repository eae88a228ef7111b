#include "platform/accessibilitybus/DBusMessageFramer.h"

#include <algorithm>

namespace pellora {

namespace {

constexpr std::size_t fixedHeaderLength = 16;
constexpr std::uint8_t interfaceField = 2;
constexpr std::uint8_t memberField = 3;
constexpr std::uint8_t replySerialField = 5;
// Deeper nesting than D-Bus allows (32 arrays and 32 structs) is not a message.
constexpr int maximumDepth = 64;

std::uint64_t roundUpTo8(std::uint64_t length)
{
    return (length + 7) & ~std::uint64_t(7);
}

// The fixed part of a header: the byte order, and the lengths that follow it.
struct FixedPart {
    bool littleEndian = true;
    std::uint32_t bodyLength = 0;
    std::uint32_t fieldsLength = 0;
};

std::uint32_t readUint32(const char *bytes, bool littleEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = std::uint32_t(std::uint8_t(bytes[littleEndian ? 3 - i : i]));
        value = (value << 8) | byte;
    }
    return value;
}

std::optional<FixedPart> readFixedPart(std::string_view header)
{
    if (header.size() < fixedHeaderLength || (header[0] != 'l' && header[0] != 'B'))
        return std::nullopt;
    FixedPart part;
    part.littleEndian = header[0] == 'l';
    part.bodyLength = readUint32(header.data() + 4, part.littleEndian);
    part.fieldsLength = readUint32(header.data() + 12, part.littleEndian);
    return part;
}

// Reads marshalled values in order, by their signatures, within a message's header; offsets
// (and so alignments) count from the message's start.
class HeaderReader {
public:
    HeaderReader(std::string_view bytes, std::size_t position, bool littleEndian)
        : m_bytes(bytes)
        , m_position(position)
        , m_littleEndian(littleEndian)
    {
    }

    bool atEnd() const { return m_position >= m_bytes.size(); }

    bool align(std::size_t boundary) { return skip((boundary - m_position % boundary) % boundary); }

    bool skip(std::size_t length)
    {
        if (length > m_bytes.size() - m_position)
            return false;
        m_position += length;
        return true;
    }

    std::optional<std::uint8_t> byte()
    {
        if (atEnd())
            return std::nullopt;
        return std::uint8_t(m_bytes[m_position++]);
    }

    std::optional<std::uint32_t> uint32()
    {
        if (!align(4) || m_bytes.size() - m_position < 4)
            return std::nullopt;
        const std::uint32_t value = readUint32(m_bytes.data() + m_position, m_littleEndian);
        m_position += 4;
        return value;
    }

    // A string's text (a length, the characters, a nul).
    std::optional<std::string_view> string() { return textOf(uint32()); }

    // A signature's text (a length byte, the characters, a nul).
    std::optional<std::string_view> signature() { return textOf(byte()); }

    // Passes over one value of the first complete type of `types`, which loses that type.
    bool skipValue(std::string_view &types, int depth = 0)
    {
        if (types.empty() || depth > maximumDepth)
            return false;
        const char code = types.front();
        types.remove_prefix(1);
        switch (code) {
        case 'y':
            return skip(1);
        case 'n':
        case 'q':
            return align(2) && skip(2);
        case 'b':
        case 'i':
        case 'u':
        case 'h':
            return align(4) && skip(4);
        case 'x':
        case 't':
        case 'd':
            return align(8) && skip(8);
        case 's':
        case 'o':
            return string().has_value();
        case 'g':
            return signature().has_value();
        case 'v': {
            std::optional<std::string_view> inner = signature();
            return inner && skipValue(*inner, depth + 1) && inner->empty();
        }
        case 'a': {
            const std::optional<std::uint32_t> length = uint32();
            const std::optional<std::size_t> element = completeTypeLength(types);
            if (!length || !element)
                return false;
            const char first = types.front();
            types.remove_prefix(*element);
            return align(alignmentOf(first)) && skip(*length);
        }
        case '(':
        case '{': {
            const char closing = code == '(' ? ')' : '}';
            if (!align(8))
                return false;
            while (!types.empty() && types.front() != closing) {
                if (!skipValue(types, depth + 1))
                    return false;
            }
            if (types.empty())
                return false;
            types.remove_prefix(1);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The characters after a length read just before, and their closing nul.
    template <typename Length>
    std::optional<std::string_view> textOf(std::optional<Length> length)
    {
        if (!length || m_bytes.size() - m_position < std::size_t(*length) + 1)
            return std::nullopt;
        const std::string_view text = m_bytes.substr(m_position, std::size_t(*length));
        m_position += std::size_t(*length) + 1;
        return text;
    }

    static std::size_t alignmentOf(char code)
    {
        switch (code) {
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
        case 'h':
        case 's':
        case 'o':
        case 'a':
            return 4;
        case 'x':
        case 't':
        case 'd':
        case '(':
        case '{':
            return 8;
        default:
            return 1;
        }
    }

    // The length of the first complete type's signature in `types`.
    static std::optional<std::size_t> completeTypeLength(std::string_view types)
    {
        int open = 0;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const char code = types[i];
            if (code == '(' || code == '{')
                ++open;
            else if (code == ')' || code == '}')
                --open;
            if (open < 0 || open > maximumDepth)
                return std::nullopt;
            if (open == 0 && code != 'a')
                return i + 1;
        }
        return std::nullopt;
    }

    std::string_view m_bytes;
    std::size_t m_position;
    bool m_littleEndian;
};

} // namespace

std::optional<DBusMessageHeader> DBusMessageFramer::readHeader(std::string_view header)
{
    const std::optional<FixedPart> fixed = readFixedPart(header);
    if (!fixed || header.size() != fixedHeaderLength + fixed->fieldsLength)
        return std::nullopt;
    DBusMessageHeader message;
    message.type = std::uint8_t(header[1]);
    message.flags = std::uint8_t(header[2]);
    message.serial = readUint32(header.data() + 8, fixed->littleEndian);
    const bool version1 = header[3] == 1;
    if (message.type == 0 || !version1 || message.serial == 0)
        return std::nullopt;
    HeaderReader fields(header, fixedHeaderLength, fixed->littleEndian);
    while (!fields.atEnd()) {
        if (!fields.align(8))
            return std::nullopt;
        const std::optional<std::uint8_t> code = fields.byte();
        std::optional<std::string_view> type = fields.signature();
        if (!code || !type)
            return std::nullopt;
        if (*code == replySerialField && *type == "u") {
            message.replySerial = fields.uint32();
            if (!message.replySerial)
                return std::nullopt;
        } else if ((*code == interfaceField || *code == memberField) && *type == "s") {
            const std::optional<std::string_view> name = fields.string();
            if (!name)
                return std::nullopt;
            (*code == interfaceField ? message.interface : message.member) = *name;
        } else if (!fields.skipValue(*type) || !type->empty()) {
            return std::nullopt;
        }
    }
    if (message.isAnswer() && !message.replySerial)
        return std::nullopt;
    return message;
}

bool DBusMessageFramer::take(std::string_view bytes,
                             const std::function<void(const DBusMessageHeader &)> &seen)
{
    while (!m_broken && !bytes.empty()) {
        if (m_bodyLeft > 0) {
            const std::size_t passed =
                std::size_t(std::min<std::uint64_t>(m_bodyLeft, bytes.size()));
            bytes.remove_prefix(passed);
            m_bodyLeft -= passed;
            continue;
        }
        const std::size_t wanted = std::min(m_headerWanted - m_header.size(), bytes.size());
        m_header.append(bytes.substr(0, wanted));
        bytes.remove_prefix(wanted);
        if (m_header.size() < m_headerWanted)
            break;
        const std::optional<FixedPart> fixed = readFixedPart(m_header);
        if (!fixed || fixed->fieldsLength > maximumHeaderFieldsLength ||
            roundUpTo8(fixedHeaderLength + fixed->fieldsLength) + fixed->bodyLength >
                maximumMessageLength) {
            m_broken = true;
            break;
        }
        // The fixed part tells how long the fields after it are.
        if (m_headerWanted < fixedHeaderLength + fixed->fieldsLength) {
            m_headerWanted = fixedHeaderLength + fixed->fieldsLength;
            continue;
        }
        const std::optional<DBusMessageHeader> header = readHeader(m_header);
        if (!header) {
            m_broken = true;
            break;
        }
        seen(*header);
        const std::uint64_t headerLength = fixedHeaderLength + fixed->fieldsLength;
        m_bodyLeft = roundUpTo8(headerLength) - headerLength + fixed->bodyLength;
        m_header.clear();
        m_headerWanted = fixedHeaderLength;
    }
    return !m_broken;
}

} // namespace pellora
