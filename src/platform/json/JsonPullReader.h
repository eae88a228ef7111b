#pragma once

#include "platform/json/Json.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pellora::json {

// A number as the value model holds it: positive whole numbers are unsigned, negative ones
// signed, and anything with a fraction or an exponent, or out of 64-bit range, a double.
struct JsonNumber {
    enum class Kind { signedInteger, unsignedInteger, floating };

    Kind kind = Kind::unsignedInteger;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double floatingValue = 0;

    Value toValue() const;
    double toDouble() const;
};

// Reads JSON text one value at a time, in place, for decoders that build their records
// straight from the bytes: no value tree, strings handed on as UTF-8 spans. It accepts exactly
// what parseJson accepts (a leading UTF-8 byte order mark, strict UTF-8, escapes with their
// surrogate pairs, numbers of any size that fit a double, nesting up to maxDepth levels) and
// throws JsonParseError at the offset of the first byte it refuses.
//
// Objects and arrays are read with a loop:
//     reader.beginObject();
//     while (reader.nextMember()) { reader.key() ... one value ... }
//     reader.beginArray();
//     while (reader.nextElement()) { ... one value ... }
// Every value of a member or element must be read or skipped before the next one.
class JsonPullReader {
public:
    enum class ValueKind { object, array, string, number, boolean, null };

    explicit JsonPullReader(QByteArrayView bytes, int maxDepth = ParseOptions{}.maxDepth);
    // A reader over a run of array elements cut out of a longer text (see nextInRun): no byte
    // order mark is skipped at its start.
    static JsonPullReader overRun(QByteArrayView run, int maxDepth);

    // The kind of the value that comes next. Throws when no value can begin there.
    ValueKind nextKind();

    void beginObject();
    // Reads the next member's key and its colon; false (having read the closing brace) when
    // the object ends.
    bool nextMember();
    // The key nextMember read, decoded; valid until the next call of nextMember.
    std::string_view key() const { return m_key; }

    void beginArray();
    // True when an element follows; false (having read the closing bracket) when it ends.
    bool nextElement();

    // The string's decoded UTF-8; valid until the next string is read.
    std::string_view string();
    JsonNumber number();
    bool boolean();
    void null();
    // Steps over a whole value, checking it as thoroughly as reading it would.
    void skipValue();
    // The same, giving the value's own bytes (one complete JSON value).
    QByteArrayView skippedValue();

    // Only whitespace may follow the top-level value, up to the end or a NUL byte.
    void finish();

    // For a reader over a run of elements cut out of an array (several readers can then read
    // one long array side by side): true when another element follows, after its comma from
    // the second on; false at the end of the bytes or at a closing bracket, which is left
    // unread.
    bool nextInRun();
    // Goes on after a value that other readers have read from the same bytes: the next byte
    // to read is at position.
    void resumeAt(std::size_t position);

    // Offset of the next byte to read.
    std::size_t position() const { return std::size_t(m_at); }
    [[noreturn]] void fail(const char *detail) const { fail(m_at, detail); }
    [[noreturn]] void fail(qsizetype at, const char *detail) const;

private:
    JsonPullReader(QByteArrayView bytes, int maxDepth, bool startsTheText);

    void skipWhitespace();
    void expect(char character, const char *detail);
    void enterContainer();
    std::string_view readString(std::string &buffer);
    void readEscape(std::string &buffer);
    char32_t readHexQuad();
    void checkUtf8Sequence();
    void readLiteral(std::string_view literal);

    const char *m_bytes;
    qsizetype m_size;
    qsizetype m_at = 0;
    int m_maxDepth;
    int m_depth = 0;
    // Right after an opening bracket: no comma before the first member or element.
    bool m_afterOpening = false;
    qsizetype m_runElementCount = 0;
    std::string_view m_key;
    std::string m_keyBuffer;
    std::string m_stringBuffer;
};

// ---------------------------------------------------------------------------------------------
// Stored forms read from a pull reader. Each reads one whole value and gives what its value
// counterpart gives (stringFromValue, dateFromValue...), with the same errors; a value of the
// wrong kind is stepped over before JsonDecodingError is thrown, so the reader can go on.

QString readString(JsonPullReader &reader, std::string_view key = {});
Date readDate(JsonPullReader &reader, std::string_view key = {});
QUuid readUuid(JsonPullReader &reader, std::string_view key = {});
std::int64_t readInt64(JsonPullReader &reader, std::string_view key = {});
bool readBoolean(JsonPullReader &reader, std::string_view key = {});
QStringList readStringList(JsonPullReader &reader, std::string_view key = {});

// Throws typeMismatch(key, "array"), having stepped over the value, unless an array is next.
void requireArray(JsonPullReader &reader, std::string_view key = {});
// Throws typeMismatch(key, "object"), having stepped over the value, unless an object is next.
void requireObject(JsonPullReader &reader, std::string_view key = {});
// Throws typeMismatch(key, "string"), having stepped over the value, unless a string is next.
void requireString(JsonPullReader &reader, std::string_view key = {});

// An array of values, each read with readElement (which must read its whole element even when
// it throws), in order, all or nothing: the first element's JsonDecodingError is thrown once
// the whole array has been read.
template <typename ReadElement>
auto readList(JsonPullReader &reader, std::string_view key, ReadElement &&readElement)
    -> QList<std::remove_cvref_t<std::invoke_result_t<ReadElement &>>>
{
    requireArray(reader, key);
    QList<std::remove_cvref_t<std::invoke_result_t<ReadElement &>>> list;
    std::optional<JsonDecodingError> failure;
    reader.beginArray();
    while (reader.nextElement()) {
        if (failure) {
            reader.skipValue();
            continue;
        }
        try {
            list.append(readElement());
        } catch (JsonDecodingError &error) {
            failure = std::move(error);
        }
    }
    if (failure)
        throw std::move(*failure);
    if (list.capacity() > list.size())
        list.squeeze();
    return list;
}

// One member of an object being read, for decoders that check their members in an order of
// their own once the whole object has been read (as the getters of a JsonObjectReader would
// be called one by one): absent (missing or null), a value, or the JsonDecodingError its value
// gave. A repeated key replaces what the earlier one gave.
template <typename T> class DecodedMember {
public:
    // Reads the member's value with read (null reads as absent), keeping what read throws.
    template <typename Read> void read(JsonPullReader &reader, Read &&read)
    {
        m_value.reset();
        m_error.reset();
        if (reader.nextKind() == JsonPullReader::ValueKind::null) {
            reader.null();
            return;
        }
        try {
            m_value = read();
        } catch (JsonDecodingError &error) {
            m_error = std::move(error);
        }
    }

    // An optional member: absent or its value. Throws its error.
    std::optional<T> optional() &&
    {
        if (m_error)
            throw std::move(*m_error);
        return std::move(m_value);
    }
    // A required member: throws its error, or keyNotFound(key) when absent.
    T required(std::string_view key) &&
    {
        if (m_error)
            throw std::move(*m_error);
        if (!m_value)
            throw JsonDecodingError::keyNotFound(
                QString::fromUtf8(key.data(), qsizetype(key.size())));
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::optional<JsonDecodingError> m_error;
};

} // namespace pellora::json
