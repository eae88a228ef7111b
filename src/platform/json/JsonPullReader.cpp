#include "platform/json/JsonPullReader.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace pellora::json {

namespace {

// Bytes a string holds as they are: printable ASCII other than the quote and the backslash.
constexpr std::array<bool, 256> plainStringBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        plain[std::size_t(byte)] = byte != '"' && byte != '\\';
    return plain;
}();

// True when any of the eight bytes of word is not a plain string byte: below 0x20, above
// 0x7F, a quote or a backslash. Lets the string scan step over long plain runs a word at a
// time.
bool hasSpecialByte(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t value) { return (value - ones) & ~value & highBits; };
    const std::uint64_t control = (word - ones * 0x20) & ~word & highBits;
    return ((word & highBits) | control | hasZeroByte(word ^ (ones * '"')) |
            hasZeroByte(word ^ (ones * '\\'))) != 0;
}

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

void appendUtf8(std::string &buffer, char32_t code)
{
    if (code < 0x80) {
        buffer.push_back(char(code));
    } else if (code < 0x800) {
        buffer.push_back(char(0xC0 | (code >> 6)));
        buffer.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        buffer.push_back(char(0xE0 | (code >> 12)));
        buffer.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        buffer.push_back(char(0x80 | (code & 0x3F)));
    } else {
        buffer.push_back(char(0xF0 | (code >> 18)));
        buffer.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        buffer.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        buffer.push_back(char(0x80 | (code & 0x3F)));
    }
}

// The double nearest to a number's text, read in the C locale whatever the program's locale
// is; used only where the fast reader reports a value out of range, to tell an overflow
// (refused) from an underflow (read as the nearest double, as strtod does).
double doubleInCLocale(std::string_view text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale);
}

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Steps over the value and throws typeMismatch(key, expectedType) unless a value of the kind
// comes next.
void require(JsonPullReader &reader, JsonPullReader::ValueKind kind, std::string_view key,
             const char *expectedType)
{
    if (reader.nextKind() == kind)
        return;
    reader.skipValue();
    throw JsonDecodingError::typeMismatch(keyText(key), QString::fromLatin1(expectedType));
}

} // namespace

Value JsonNumber::toValue() const
{
    switch (kind) {
    case Kind::signedInteger:
        return Value(signedValue);
    case Kind::unsignedInteger:
        return Value(unsignedValue);
    case Kind::floating:
        break;
    }
    return Value(floatingValue);
}

double JsonNumber::toDouble() const
{
    switch (kind) {
    case Kind::signedInteger:
        return double(signedValue);
    case Kind::unsignedInteger:
        return double(unsignedValue);
    case Kind::floating:
        break;
    }
    return floatingValue;
}

JsonPullReader::JsonPullReader(QByteArrayView bytes, int maxDepth)
    : JsonPullReader(bytes, maxDepth, true)
{
}

JsonPullReader JsonPullReader::overRun(QByteArrayView run, int maxDepth)
{
    return JsonPullReader(run, maxDepth, false);
}

JsonPullReader::JsonPullReader(QByteArrayView bytes, int maxDepth, bool startsTheText)
    : m_bytes(bytes.data())
    , m_size(bytes.size())
    , m_maxDepth(maxDepth)
{
    // A byte order mark may open the text, as the value parser allows.
    if (startsTheText && m_size > 0 && static_cast<unsigned char>(m_bytes[0]) == 0xEF) {
        const QByteArrayView mark("\xEF\xBB\xBF");
        for (m_at = 1; m_at < mark.size(); ++m_at) {
            if (m_at >= m_size || m_bytes[m_at] != mark[m_at])
                fail("invalid byte order mark");
        }
    }
}

void JsonPullReader::fail(qsizetype at, const char *detail) const
{
    throw JsonParseError(std::size_t(at), QString::fromLatin1(detail));
}

void JsonPullReader::skipWhitespace()
{
    while (m_at < m_size) {
        const char character = m_bytes[m_at];
        if (character != ' ' && character != '\n' && character != '\r' && character != '\t')
            return;
        ++m_at;
    }
}

void JsonPullReader::expect(char character, const char *detail)
{
    if (m_at >= m_size || m_bytes[m_at] != character)
        fail(detail);
    ++m_at;
}

JsonPullReader::ValueKind JsonPullReader::nextKind()
{
    skipWhitespace();
    if (m_at >= m_size)
        fail("unexpected end of input; expected a value");
    switch (m_bytes[m_at]) {
    case '{':
        return ValueKind::object;
    case '[':
        return ValueKind::array;
    case '"':
        return ValueKind::string;
    case 't':
    case 'f':
        return ValueKind::boolean;
    case 'n':
        return ValueKind::null;
    case '-':
        return ValueKind::number;
    default:
        if (isDigit(m_bytes[m_at]))
            return ValueKind::number;
        fail("unexpected character; expected a value");
    }
}

void JsonPullReader::enterContainer()
{
    if (++m_depth > m_maxDepth) {
        throw JsonParseError(std::size_t(m_at - 1),
                             QStringLiteral("Nesting deeper than %1 levels").arg(m_maxDepth));
    }
    m_afterOpening = true;
}

void JsonPullReader::beginObject()
{
    skipWhitespace();
    expect('{', "expected '{'");
    enterContainer();
}

bool JsonPullReader::nextMember()
{
    skipWhitespace();
    if (m_at < m_size && m_bytes[m_at] == '}') {
        ++m_at;
        --m_depth;
        m_afterOpening = false;
        return false;
    }
    if (!m_afterOpening) {
        expect(',', "expected ',' or '}'");
        skipWhitespace();
    }
    m_afterOpening = false;
    if (m_at >= m_size || m_bytes[m_at] != '"')
        fail("expected a key");
    m_key = readString(m_keyBuffer);
    skipWhitespace();
    expect(':', "expected ':'");
    return true;
}

void JsonPullReader::beginArray()
{
    skipWhitespace();
    expect('[', "expected '['");
    enterContainer();
}

bool JsonPullReader::nextElement()
{
    skipWhitespace();
    if (m_at < m_size && m_bytes[m_at] == ']') {
        ++m_at;
        --m_depth;
        m_afterOpening = false;
        return false;
    }
    if (!m_afterOpening)
        expect(',', "expected ',' or ']'");
    m_afterOpening = false;
    return true;
}

std::string_view JsonPullReader::string()
{
    skipWhitespace();
    if (m_at >= m_size || m_bytes[m_at] != '"')
        fail("expected a string");
    return readString(m_stringBuffer);
}

std::string_view JsonPullReader::readString(std::string &buffer)
{
    ++m_at; // the opening quote
    const qsizetype start = m_at;
    qsizetype plainFrom = start;
    bool escaped = false;
    for (;;) {
        std::uint64_t word;
        while (m_at + qsizetype(sizeof word) <= m_size) {
            std::memcpy(&word, m_bytes + m_at, sizeof word);
            if (hasSpecialByte(word))
                break;
            m_at += qsizetype(sizeof word);
        }
        while (m_at < m_size && plainStringBytes[static_cast<unsigned char>(m_bytes[m_at])])
            ++m_at;
        if (m_at >= m_size)
            fail("unterminated string");
        const auto byte = static_cast<unsigned char>(m_bytes[m_at]);
        if (byte == '"') {
            ++m_at;
            if (!escaped)
                return std::string_view(m_bytes + start, std::size_t(m_at - 1 - start));
            buffer.append(m_bytes + plainFrom, std::size_t(m_at - 1 - plainFrom));
            return buffer;
        }
        if (byte == '\\') {
            if (!escaped)
                buffer.clear();
            escaped = true;
            buffer.append(m_bytes + plainFrom, std::size_t(m_at - plainFrom));
            readEscape(buffer);
            plainFrom = m_at;
        } else if (byte < 0x20) {
            fail("control character in a string must be escaped");
        } else {
            checkUtf8Sequence();
        }
    }
}

void JsonPullReader::checkUtf8Sequence()
{
    const auto byte = static_cast<unsigned char>(m_bytes[m_at]);
    // The range of the second byte, then how many further bytes of 0x80-0xBF follow.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int continuations = 0;
    if (byte >= 0xC2 && byte <= 0xDF) {
        continuations = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        continuations = 2;
        if (byte == 0xE0)
            low = 0xA0;
        else if (byte == 0xED)
            high = 0x9F; // no encoded surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        continuations = 3;
        if (byte == 0xF0)
            low = 0x90;
        else if (byte == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        fail("invalid UTF-8 in a string");
    }
    ++m_at;
    for (int index = 0; index < continuations; ++index) {
        if (m_at >= m_size)
            fail("invalid UTF-8 in a string");
        const auto next = static_cast<unsigned char>(m_bytes[m_at]);
        if (next < low || next > high)
            fail("invalid UTF-8 in a string");
        low = 0x80;
        high = 0xBF;
        ++m_at;
    }
}

char32_t JsonPullReader::readHexQuad()
{
    char32_t code = 0;
    for (int index = 0; index < 4; ++index, ++m_at) {
        if (m_at >= m_size)
            fail("unterminated \\u escape");
        const char character = m_bytes[m_at];
        code <<= 4;
        if (isDigit(character))
            code |= char32_t(character - '0');
        else if (character >= 'a' && character <= 'f')
            code |= char32_t(character - 'a' + 10);
        else if (character >= 'A' && character <= 'F')
            code |= char32_t(character - 'A' + 10);
        else
            fail("\\u must be followed by four hexadecimal digits");
    }
    return code;
}

void JsonPullReader::readEscape(std::string &buffer)
{
    ++m_at; // the backslash
    if (m_at >= m_size)
        fail("unterminated escape");
    const char character = m_bytes[m_at++];
    switch (character) {
    case '"':
    case '\\':
    case '/':
        buffer.push_back(character);
        return;
    case 'b':
        buffer.push_back('\b');
        return;
    case 'f':
        buffer.push_back('\f');
        return;
    case 'n':
        buffer.push_back('\n');
        return;
    case 'r':
        buffer.push_back('\r');
        return;
    case 't':
        buffer.push_back('\t');
        return;
    case 'u':
        break;
    default:
        fail(m_at - 1, "invalid escape");
    }
    // Faults are placed on the last byte read, as the value parser places them.
    char32_t code = readHexQuad();
    if (code >= 0xDC00 && code <= 0xDFFF)
        fail(m_at - 1, "a low surrogate must follow a high surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
        for (const char expected : {'\\', 'u'}) {
            if (m_at >= m_size || m_bytes[m_at] != expected)
                fail("a high surrogate must be followed by a low surrogate");
            ++m_at;
        }
        const char32_t low = readHexQuad();
        if (low < 0xDC00 || low > 0xDFFF)
            fail(m_at - 1, "a high surrogate must be followed by a low surrogate");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(buffer, code);
}

JsonNumber JsonPullReader::number()
{
    skipWhitespace();
    const qsizetype start = m_at;
    const auto digitAt = [&](qsizetype at) { return at < m_size && isDigit(m_bytes[at]); };
    const auto skipDigits = [&] {
        while (digitAt(m_at))
            ++m_at;
    };
    const bool negative = m_at < m_size && m_bytes[m_at] == '-';
    if (negative)
        ++m_at;
    if (!digitAt(m_at))
        fail("invalid number");
    if (m_bytes[m_at++] != '0')
        skipDigits();
    bool floating = false;
    if (m_at < m_size && m_bytes[m_at] == '.') {
        ++m_at;
        if (!digitAt(m_at))
            fail("invalid number: a digit must follow the decimal point");
        skipDigits();
        floating = true;
    }
    if (m_at < m_size && (m_bytes[m_at] == 'e' || m_bytes[m_at] == 'E')) {
        ++m_at;
        if (m_at < m_size && (m_bytes[m_at] == '+' || m_bytes[m_at] == '-'))
            ++m_at;
        if (!digitAt(m_at))
            fail("invalid number: a digit must follow the exponent");
        skipDigits();
        floating = true;
    }

    const char *first = m_bytes + start;
    const char *last = m_bytes + m_at;
    JsonNumber number;
    // Whole numbers are integers while they fit 64 bits, doubles beyond.
    if (!floating) {
        if (negative) {
            number.kind = JsonNumber::Kind::signedInteger;
            if (std::from_chars(first, last, number.signedValue).ec == std::errc())
                return number;
        } else {
            number.kind = JsonNumber::Kind::unsignedInteger;
            if (std::from_chars(first, last, number.unsignedValue).ec == std::errc())
                return number;
        }
    }
    number.kind = JsonNumber::Kind::floating;
    const auto [end, error] = std::from_chars(first, last, number.floatingValue);
    if (error == std::errc::result_out_of_range) {
        number.floatingValue = doubleInCLocale(std::string_view(first, std::size_t(last - first)));
        if (!std::isfinite(number.floatingValue))
            fail(m_at - 1, "number overflow");
    } else if (error != std::errc() || end != last) {
        fail(start, "invalid number");
    }
    return number;
}

void JsonPullReader::readLiteral(std::string_view literal)
{
    for (const char character : literal) {
        if (m_at >= m_size || m_bytes[m_at] != character)
            fail("invalid literal");
        ++m_at;
    }
}

bool JsonPullReader::boolean()
{
    skipWhitespace();
    if (m_at < m_size && m_bytes[m_at] == 't') {
        readLiteral("true");
        return true;
    }
    readLiteral("false");
    return false;
}

void JsonPullReader::null()
{
    skipWhitespace();
    readLiteral("null");
}

void JsonPullReader::skipValue()
{
    switch (nextKind()) {
    case ValueKind::object:
        beginObject();
        while (nextMember())
            skipValue();
        return;
    case ValueKind::array:
        beginArray();
        while (nextElement())
            skipValue();
        return;
    case ValueKind::string:
        string();
        return;
    case ValueKind::number:
        number();
        return;
    case ValueKind::boolean:
        boolean();
        return;
    case ValueKind::null:
        null();
        return;
    }
}

QByteArrayView JsonPullReader::skippedValue()
{
    skipWhitespace();
    const qsizetype start = m_at;
    skipValue();
    return QByteArrayView(m_bytes + start, m_at - start);
}

void JsonPullReader::finish()
{
    skipWhitespace();
    // A NUL byte ends the text, as it does for the value parser: whatever follows it (the
    // zeros a file system may leave after a crash, say) is not read.
    if (m_at < m_size && m_bytes[m_at] != '\0')
        fail("unexpected content after the value");
}

bool JsonPullReader::nextInRun()
{
    skipWhitespace();
    if (m_at >= m_size || m_bytes[m_at] == ']')
        return false;
    if (m_runElementCount++ > 0)
        expect(',', "expected ',' or ']'");
    return true;
}

void JsonPullReader::resumeAt(std::size_t position)
{
    m_at = qsizetype(position);
    m_afterOpening = false;
}

// Stored forms --------------------------------------------------------------------------------

void requireArray(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::array, key, "array");
}

void requireObject(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::object, key, "object");
}

void requireString(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::string, key, "string");
}

QString readString(JsonPullReader &reader, std::string_view key)
{
    requireString(reader, key);
    return textFromUtf8(reader.string());
}

Date readDate(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::number, key, "date");
    return Date::fromSecondsSinceReferenceDate(reader.number().toDouble());
}

QUuid readUuid(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::string, key, "UUID");
    const std::string_view text = reader.string();
    if (const std::optional<QUuid> uuid = parseUuidStrictly(text))
        return *uuid;
    return uuidFromValue(Value(std::string(text)), key); // throws the value reader's error
}

std::int64_t readInt64(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::number, key, "int64");
    const JsonNumber number = reader.number();
    if (number.kind == JsonNumber::Kind::signedInteger)
        return number.signedValue;
    return int64FromValue(number.toValue(), key);
}

bool readBoolean(JsonPullReader &reader, std::string_view key)
{
    require(reader, JsonPullReader::ValueKind::boolean, key, "bool");
    return reader.boolean();
}

QStringList readStringList(JsonPullReader &reader, std::string_view key)
{
    return readList(reader, key, [&] { return readString(reader, key); });
}

} // namespace pellora::json
