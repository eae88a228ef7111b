#include "platform/json/Json.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace pellora::json {

namespace {

constexpr qsizetype deviceBufferLimit = 64 * 1024;

// Length of the well-formed UTF-8 sequence starting at text[index], or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t index)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (index + length > text.size())
        return 0;
    if (byte(index + 1) < low || byte(index + 1) > high)
        return 0;
    for (std::size_t at = index + 2; at < index + length; ++at) {
        if (byte(at) < 0x80 || byte(at) > 0xBF)
            return 0;
    }
    return length;
}

// The escape for an ASCII byte, or an empty view when the byte is written as it is.
std::string_view escapeFor(unsigned char byte, bool escapeSlashes, std::array<char, 6> &scratch)
{
    switch (byte) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '/':
        return escapeSlashes ? std::string_view("\\/") : std::string_view();
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (byte >= 0x20)
        return {};
    static constexpr char hexDigits[] = "0123456789abcdef";
    scratch = {'\\', 'u', '0', '0', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
    return std::string_view(scratch.data(), scratch.size());
}

std::vector<Value::const_iterator> membersInOrder(const Value &object, bool sortedKeys)
{
    std::vector<Value::const_iterator> members;
    members.reserve(object.size());
    for (auto member = object.cbegin(); member != object.cend(); ++member)
        members.push_back(member);
    if (sortedKeys) {
        // std::string compares as unsigned bytes: the byte order of the UTF-8 keys.
        std::stable_sort(members.begin(), members.end(), [](const auto &left, const auto &right) {
            return left.key() < right.key();
        });
    }
    return members;
}

} // namespace

QString JsonWriteError::errorDescription() const
{
    return QStringLiteral("The data couldn’t be written because it isn’t in the correct format.");
}

QByteArray formatDouble(double number)
{
    if (!std::isfinite(number))
        throw JsonWriteError(
            QStringLiteral("%1 cannot be written as JSON")
                .arg(std::isnan(number) ? QStringLiteral("NaN") : QStringLiteral("Infinity")));
    if (number == 0)
        return std::signbit(number) ? QByteArrayLiteral("-0") : QByteArrayLiteral("0");

    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                      std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), result.ptr - buffer.data());
    const double magnitude = std::fabs(number);
    if (magnitude < 1e-4 || magnitude >= 1e16)
        return QByteArray(scientific.data(), qsizetype(scientific.size()));

    // Shortest digits d.ddd and exponent e, rewritten in plain decimal notation.
    const std::size_t exponentMark = scientific.find('e');
    const int exponent = std::stoi(std::string(scientific.substr(exponentMark + 1)));
    std::string digits;
    for (char character : scientific.substr(0, exponentMark)) {
        if (character >= '0' && character <= '9')
            digits.push_back(character);
    }
    std::string text = number < 0 ? "-" : "";
    if (exponent < 0) {
        text += "0.";
        text.append(std::size_t(-exponent - 1), '0');
        text += digits;
    } else if (digits.size() <= std::size_t(exponent) + 1) {
        text += digits;
        text.append(std::size_t(exponent) + 1 - digits.size(), '0');
    } else {
        text += digits.substr(0, std::size_t(exponent) + 1);
        text += '.';
        text += digits.substr(std::size_t(exponent) + 1);
    }
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray writeJson(const Value &value, WriteOptions options)
{
    QByteArray output;
    JsonStreamWriter writer(&output, options);
    writer.value(value);
    return output;
}

JsonStreamWriter::JsonStreamWriter(QByteArray *output, WriteOptions options)
    : m_output(output)
    , m_options(options)
{
}

JsonStreamWriter::JsonStreamWriter(QIODevice *device, WriteOptions options)
    : m_output(&m_buffer)
    , m_device(device)
    , m_options(options)
{
}

JsonStreamWriter::~JsonStreamWriter()
{
    try {
        flush();
    } catch (const JsonWriteError &) {
        // A caller that cares about device failures calls flush() itself.
    }
}

void JsonStreamWriter::flush()
{
    if (!m_device || m_buffer.isEmpty())
        return;
    const QByteArray pending = std::exchange(m_buffer, QByteArray());
    if (m_device->write(pending) != pending.size())
        throw JsonWriteError(
            QStringLiteral("Writing JSON failed: %1").arg(m_device->errorString()));
}

void JsonStreamWriter::writeBytes(std::string_view bytes)
{
    m_output->append(bytes.data(), qsizetype(bytes.size()));
    if (m_device && m_buffer.size() >= deviceBufferLimit)
        flush();
}

bool JsonStreamWriter::isComplete() const
{
    return m_hasTopLevelValue && m_frames.empty();
}

void JsonStreamWriter::writeNewlineAndIndent(std::size_t depth)
{
    writeBytes("\n");
    for (std::size_t level = 0; level < depth; ++level)
        writeBytes("  ");
}

void JsonStreamWriter::beforeValue()
{
    if (m_frames.empty()) {
        if (m_hasTopLevelValue)
            throw JsonWriteError(QStringLiteral("A second top-level JSON value"));
        return;
    }
    Frame &frame = m_frames.back();
    if (frame.isObject) {
        if (!frame.expectsValue)
            throw JsonWriteError(QStringLiteral("A JSON object member without a key"));
        return;
    }
    if (!frame.isEmpty)
        writeBytes(",");
    if (m_options.prettyPrinted)
        writeNewlineAndIndent(m_frames.size());
    frame.isEmpty = false;
}

void JsonStreamWriter::afterValue()
{
    if (m_frames.empty())
        m_hasTopLevelValue = true;
    else
        m_frames.back().expectsValue = false;
}

void JsonStreamWriter::beginContainer(bool isObject, char open)
{
    beforeValue();
    writeBytes(std::string_view(&open, 1));
    m_frames.push_back(Frame{isObject, true, false});
}

void JsonStreamWriter::endContainer(bool isObject, char close)
{
    if (m_frames.empty() || m_frames.back().isObject != isObject || m_frames.back().expectsValue)
        throw JsonWriteError(
            QStringLiteral("An unbalanced end of a JSON %1")
                .arg(isObject ? QStringLiteral("object") : QStringLiteral("array")));
    const bool wasEmpty = m_frames.back().isEmpty;
    m_frames.pop_back();
    if (m_options.prettyPrinted && !wasEmpty)
        writeNewlineAndIndent(m_frames.size());
    writeBytes(std::string_view(&close, 1));
    afterValue();
}

void JsonStreamWriter::beginObject()
{
    beginContainer(true, '{');
}

void JsonStreamWriter::endObject()
{
    endContainer(true, '}');
}

void JsonStreamWriter::beginArray()
{
    beginContainer(false, '[');
}

void JsonStreamWriter::endArray()
{
    endContainer(false, ']');
}

void JsonStreamWriter::key(std::string_view utf8Key)
{
    if (m_frames.empty() || !m_frames.back().isObject || m_frames.back().expectsValue)
        throw JsonWriteError(QStringLiteral("A JSON key outside an object or after a key"));
    Frame &frame = m_frames.back();
    if (!frame.isEmpty)
        writeBytes(",");
    if (m_options.prettyPrinted)
        writeNewlineAndIndent(m_frames.size());
    writeString(utf8Key);
    writeBytes(m_options.prettyPrinted ? std::string_view(" : ") : std::string_view(":"));
    frame.isEmpty = false;
    frame.expectsValue = true;
}

void JsonStreamWriter::key(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    this->key(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void JsonStreamWriter::writeString(std::string_view utf8)
{
    writeBytes("\"");
    std::size_t runStart = 0;
    std::size_t index = 0;
    std::array<char, 6> scratch{};
    while (index < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[index]);
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(utf8, index);
            if (length == 0)
                throw JsonWriteError(QStringLiteral("A JSON string that is not valid UTF-8"));
            index += length;
            continue;
        }
        const std::string_view escape = escapeFor(byte, m_options.escapeSlashes, scratch);
        if (!escape.empty()) {
            writeBytes(utf8.substr(runStart, index - runStart));
            writeBytes(escape);
            runStart = index + 1;
        }
        ++index;
    }
    writeBytes(utf8.substr(runStart));
    writeBytes("\"");
}

void JsonStreamWriter::writeString(QStringView text)
{
    writeBytes("\"");
    std::array<char, 6> scratch{};
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype index = 0;
    while (index < size) {
        qsizetype end = index;
        if (units[index] >= 0x80) {
            // Non-ASCII runs go through Qt's converter, so that the bytes (surrogates, lone
            // ones included) are exactly those of QString::toUtf8. An ASCII character never
            // splits a surrogate pair.
            while (end < size && units[end] >= 0x80)
                ++end;
            const QByteArray utf8 = text.sliced(index, end - index).toUtf8();
            writeBytes(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            index = end;
            continue;
        }
        const auto isPlain = [&](char16_t unit) {
            return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\' &&
                   (unit != u'/' || !m_options.escapeSlashes);
        };
        while (end < size && isPlain(units[end]))
            ++end;
        if (end > index) {
            const qsizetype start = m_output->size();
            m_output->resize(start + (end - index));
            char *target = m_output->data() + start;
            for (qsizetype unit = index; unit < end; ++unit)
                *target++ = static_cast<char>(units[unit]);
            index = end;
            continue;
        }
        writeBytes(
            escapeFor(static_cast<unsigned char>(units[index]), m_options.escapeSlashes, scratch));
        ++index;
    }
    writeBytes("\"");
}

void JsonStreamWriter::value(QStringView text)
{
    beforeValue();
    writeString(text);
    afterValue();
}

void JsonStreamWriter::value(std::string_view utf8Text)
{
    beforeValue();
    writeString(utf8Text);
    afterValue();
}

void JsonStreamWriter::value(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    value(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void JsonStreamWriter::value(bool flag)
{
    beforeValue();
    writeBytes(flag ? std::string_view("true") : std::string_view("false"));
    afterValue();
}

void JsonStreamWriter::value(std::int64_t number)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    rawValue(QByteArrayView(buffer.data(), result.ptr - buffer.data()));
}

void JsonStreamWriter::value(std::uint64_t number)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    rawValue(QByteArrayView(buffer.data(), result.ptr - buffer.data()));
}

void JsonStreamWriter::value(double number)
{
    rawValue(formatDouble(number)); // formats first, so a refused number writes nothing
}

void JsonStreamWriter::value(std::nullptr_t)
{
    rawValue("null");
}

void JsonStreamWriter::rawValue(QByteArrayView preWrittenJson)
{
    beforeValue();
    writeBytes(std::string_view(preWrittenJson.data(), std::size_t(preWrittenJson.size())));
    afterValue();
}

void JsonStreamWriter::value(const Value &value)
{
    switch (value.type()) {
    case Value::value_t::null:
        nullValue();
        return;
    case Value::value_t::boolean:
        this->value(value.get<bool>());
        return;
    case Value::value_t::number_integer:
        this->value(value.get<std::int64_t>());
        return;
    case Value::value_t::number_unsigned:
        this->value(value.get<std::uint64_t>());
        return;
    case Value::value_t::number_float:
        this->value(value.get<double>());
        return;
    case Value::value_t::string:
        this->value(std::string_view(value.get_ref<const std::string &>()));
        return;
    case Value::value_t::array:
        beginArray();
        for (const Value &element : value)
            this->value(element);
        endArray();
        return;
    case Value::value_t::object:
        beginObject();
        for (const auto &member : membersInOrder(value, m_options.sortedKeys)) {
            key(std::string_view(member.key()));
            this->value(member.value());
        }
        endObject();
        return;
    case Value::value_t::binary:
        if (isNumberText(value)) {
            const Value::binary_t &text = value.get_binary();
            rawValue(QByteArrayView(reinterpret_cast<const char *>(text.data()),
                                    qsizetype(text.size())));
            return;
        }
        break;
    case Value::value_t::discarded:
        break;
    }
    throw JsonWriteError(QStringLiteral("A value that JSON cannot hold"));
}

} // namespace pellora::json
