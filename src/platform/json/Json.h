#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class QIODevice;

namespace pellora::json {

// The JSON value model. Objects keep their members in insertion order; the writer sorts them
// on request, so stored forms are written in byte order of their keys.
using Value = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteOptions {
    // Members of every object in byte order of their UTF-8 keys.
    bool sortedKeys = false;
    // Two-space indent, `"key" : value`, one member or element per line, {} and [] when empty.
    bool prettyPrinted = false;
    // "/" written as "\/", as the stored forms have always been written.
    bool escapeSlashes = true;
};

// How every stored form (the history manifest, backup payloads, settings files) is written:
// keys sorted, compact.
inline constexpr WriteOptions storedFormWriteOptions{.sortedKeys = true};

// A value that JSON cannot hold (NaN, infinity, a binary value) or a streaming writer driven
// out of order.
class JsonWriteError : public Error {
public:
    explicit JsonWriteError(QString reason)
        : m_reason(std::move(reason))
    {
    }

    const QString &reason() const { return m_reason; }
    QString errorDescription() const override;

    friend bool operator==(const JsonWriteError &left, const JsonWriteError &right)
    {
        return left.m_reason == right.m_reason;
    }

private:
    QString m_reason;
};

// The JSON text of a value. Throws JsonWriteError for NaN or infinity anywhere inside.
QByteArray writeJson(const Value &value, WriteOptions options = {});

// Writes JSON one token at a time straight into a byte array or a device. Given keys in sorted
// order it yields exactly the bytes writeJson gives for the same value with sortedKeys (and
// the same prettyPrinted/escapeSlashes options). Misuse (a value where a key is due, an
// unbalanced end, a second top-level value) throws JsonWriteError.
class JsonStreamWriter {
public:
    // Appends to *output, which must outlive the writer.
    explicit JsonStreamWriter(QByteArray *output, WriteOptions options = {});
    // Writes to an open device, which must outlive the writer. A failed device write throws
    // JsonWriteError.
    explicit JsonStreamWriter(QIODevice *device, WriteOptions options = {});
    ~JsonStreamWriter();
    JsonStreamWriter(const JsonStreamWriter &) = delete;
    JsonStreamWriter &operator=(const JsonStreamWriter &) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The next member's key (UTF-8 for the byte-oriented overloads).
    void key(std::string_view utf8Key);
    void key(const char *utf8Key) { key(std::string_view(utf8Key)); }
    void key(const QString &key);

    void value(const QString &text);
    // The same output as value(const QString &), converted straight into the output without
    // an intermediate UTF-8 copy: for long stored texts written many times.
    void value(QStringView text);
    void value(std::string_view utf8Text);
    void value(const char *utf8Text) { value(std::string_view(utf8Text)); }
    void value(const std::string &utf8Text) { value(std::string_view(utf8Text)); }
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    // Other integer types (int, qint64, unsigned...). Characters are refused at compile time.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, std::int64_t> &&
             !std::same_as<T, std::uint64_t> && !std::same_as<T, char> &&
             !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>) void value(T number)
    {
        if constexpr (std::is_signed_v<T>)
            value(static_cast<std::int64_t>(number));
        else
            value(static_cast<std::uint64_t>(number));
    }
    void value(double number); // throws JsonWriteError for NaN or infinity
    void value(std::nullptr_t);
    void nullValue() { value(nullptr); }
    // A whole value (objects sorted when the options say so).
    void value(const Value &value);
    // Bytes that are already one complete JSON value, written as they are.
    void rawValue(QByteArrayView preWrittenJson);

    // True once exactly one complete top-level value has been written.
    bool isComplete() const;
    // Hands what is buffered to the device (nothing to do for a byte array). Throws
    // JsonWriteError when the device refuses it. The destructor flushes too, but silently.
    void flush();

private:
    struct Frame {
        bool isObject = false;
        bool isEmpty = true;
        bool expectsValue = false; // in an object: a key has been written
    };

    void beforeValue();
    void afterValue();
    void beginContainer(bool isObject, char open);
    void endContainer(bool isObject, char close);
    void writeNewlineAndIndent(std::size_t depth);
    void writeString(std::string_view utf8);
    void writeString(QStringView text);
    void writeBytes(std::string_view bytes);

    QByteArray *m_output = nullptr;
    QIODevice *m_device = nullptr;
    QByteArray m_buffer; // used with a device
    WriteOptions m_options;
    std::vector<Frame> m_frames;
    bool m_hasTopLevelValue = false;
};

// The shortest text that reads back to the same double, in the stored-form notation: plain
// decimal when 1e-4 <= |x| < 1e16 ("700000000", "0.25"), otherwise exponent form ("1e+16",
// "1e-05"). Throws JsonWriteError for NaN or infinity.
QByteArray formatDouble(double number);

// ---------------------------------------------------------------------------------------------
// Reading

struct ParseOptions {
    // Any value at top level, not only an object or an array.
    bool allowFragments = true;
    // Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
    int maxDepth = 512;
    // Every number is kept as the text it was written in (a number-text value, see below), so
    // a document can be reformatted without rounding or respelling its numbers.
    bool keepsNumberText = false;
};

// A number kept as written ("12345678901234567890123", "1.0", "1e3"): a binary value of this
// subtype holding the number's bytes. writeJson writes it back unchanged; the number readers
// below do not take it.
inline constexpr std::uint64_t numberTextSubtype = 0x4E; // 'N'
Value numberTextValue(std::string_view numberText);
bool isNumberText(const Value &value);

// Malformed JSON: bad syntax, invalid UTF-8, nesting too deep, a number out of range.
class JsonParseError : public Error {
public:
    JsonParseError(std::size_t position, QString detail)
        : m_position(position)
        , m_detail(std::move(detail))
    {
    }

    // Byte offset into the input where reading stopped.
    std::size_t position() const { return m_position; }
    // A developer-facing explanation (not shown to users).
    const QString &detail() const { return m_detail; }
    // "The data couldn’t be read because it isn’t in the correct format."
    QString errorDescription() const override;

    friend bool operator==(const JsonParseError &left, const JsonParseError &right)
    {
        return left.m_position == right.m_position && left.m_detail == right.m_detail;
    }

private:
    std::size_t m_position = 0;
    QString m_detail;
};

// Parses JSON text. Integers that fit int64 or uint64 stay integers; other numbers are
// doubles, unless the options keep number text. Throws JsonParseError.
Value parseJson(QByteArrayView bytes, ParseOptions options = {});

// True for an object or an array at top level.
bool isValidJsonDocument(const Value &value);

// ---------------------------------------------------------------------------------------------
// Decoding errors

class JsonDecodingError : public Error {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

    static JsonDecodingError keyNotFound(QString key);
    static JsonDecodingError typeMismatch(QString key, QString expectedType);
    static JsonDecodingError dataCorrupted(QString key, QString reason);

    Kind kind() const { return m_kind; }
    // The key of the offending member; empty for a value that is not a member.
    const QString &key() const { return m_key; }
    // typeMismatch: the expected type ("string", "bool", "int64", "double", "date", "UUID",
    // "bytes", "object", "array").
    const QString &expectedType() const { return m_expectedType; }
    // dataCorrupted: what was wrong.
    const QString &reason() const { return m_reason; }

    // keyNotFound: "The data couldn’t be read because it is missing."
    // otherwise:   "The data couldn’t be read because it isn’t in the correct format."
    QString errorDescription() const override;

    friend bool operator==(const JsonDecodingError &left, const JsonDecodingError &right)
    {
        return left.m_kind == right.m_kind && left.m_key == right.m_key &&
               left.m_expectedType == right.m_expectedType && left.m_reason == right.m_reason;
    }

private:
    JsonDecodingError(Kind kind, QString key, QString expectedType, QString reason);

    Kind m_kind;
    QString m_key;
    QString m_expectedType;
    QString m_reason;
};

// ---------------------------------------------------------------------------------------------
// Stored forms of common values. The readers take the key only to name it in their errors.

// Text as a JSON string (UTF-8).
Value stringValue(const QString &text);
// The text of a JSON string's UTF-8, every character kept (a leading U+FEFF too).
QString textFromUtf8(std::string_view utf8);
QString stringFromValue(const Value &value, std::string_view key = {});

// A date as a number of seconds since 2001-01-01T00:00:00Z; reading accepts integers too.
Value dateValue(Date date);
Date dateFromValue(const Value &value, std::string_view key = {});

// A UUID as its 36-character upper-case text.
QString uuidString(const QUuid &uuid);
// The same 36 characters written at out; returns the end.
char16_t *spellUuid(const QUuid &uuid, char16_t *out);
Value uuidValue(const QUuid &uuid);
// Exactly 8-4-4-4-12 hexadecimal digits, either case; anything else is nullopt.
std::optional<QUuid> parseUuidStrictly(QStringView text);
std::optional<QUuid> parseUuidStrictly(std::string_view utf8);
QUuid uuidFromValue(const Value &value, std::string_view key = {});

// Bytes as standard Base64 with padding.
Value bytesValue(const QByteArray &bytes);
// Standard alphabet, padded to a multiple of four, nothing else; anything else is nullopt.
std::optional<QByteArray> decodeBase64Strictly(QByteArrayView text);
QByteArray bytesFromValue(const Value &value, std::string_view key = {});

// Numbers: integers refuse a fraction (and values out of range); doubles accept integers.
std::int64_t int64FromValue(const Value &value, std::string_view key = {});
double doubleFromValue(const Value &value, std::string_view key = {});
bool boolFromValue(const Value &value, std::string_view key = {});
// An array of strings, in order.
QStringList stringListFromValue(const Value &value, std::string_view key = {});

// Throws JsonDecodingError::typeMismatch(key, "array") unless value is an array.
void requireArray(const Value &value, std::string_view key = {});

// An array of values decoded one by one with decode (a type's fromJson, say), in order.
// Throws typeMismatch(key, "array") when value is not an array; what decode throws passes on.
template <typename Decode>
auto listFromValue(const Value &value, Decode &&decode, std::string_view key = {})
    -> QList<std::remove_cvref_t<std::invoke_result_t<Decode &, const Value &>>>
{
    requireArray(value, key);
    QList<std::remove_cvref_t<std::invoke_result_t<Decode &, const Value &>>> list;
    list.reserve(qsizetype(value.size()));
    for (const Value &element : value)
        list.append(std::invoke(decode, element));
    return list;
}

// ---------------------------------------------------------------------------------------------
// Decoding an object by key

// Reads the members of one JSON object, as every decoder in the program does. Required
// getters throw JsonDecodingError::keyNotFound when the key is missing or null and
// typeMismatch/dataCorrupted when its value is of the wrong kind; optional getters return
// nullopt (or nullptr) for a missing or null key and throw for a wrong kind. The reader keeps
// a reference to the object: the object must outlive it.
class JsonObjectReader {
public:
    // Throws JsonDecodingError::typeMismatch(key, "object") when value is not an object.
    explicit JsonObjectReader(const Value &object, std::string_view key = {});
    // A reader of a temporary would dangle.
    JsonObjectReader(Value &&, std::string_view = {}) = delete;

    const Value &object() const { return *m_object; }
    // Present and not null.
    bool contains(std::string_view key) const;

    QString string(std::string_view key) const { return as<stringFromValue>(key); }
    std::optional<QString> optionalString(std::string_view key) const
    {
        return optionalAs<stringFromValue>(key);
    }
    bool boolean(std::string_view key) const { return as<boolFromValue>(key); }
    std::optional<bool> optionalBoolean(std::string_view key) const
    {
        return optionalAs<boolFromValue>(key);
    }
    std::int64_t int64(std::string_view key) const { return as<int64FromValue>(key); }
    std::optional<std::int64_t> optionalInt64(std::string_view key) const
    {
        return optionalAs<int64FromValue>(key);
    }
    double number(std::string_view key) const { return as<doubleFromValue>(key); }
    std::optional<double> optionalNumber(std::string_view key) const
    {
        return optionalAs<doubleFromValue>(key);
    }
    Date date(std::string_view key) const { return as<dateFromValue>(key); }
    std::optional<Date> optionalDate(std::string_view key) const
    {
        return optionalAs<dateFromValue>(key);
    }
    QUuid uuid(std::string_view key) const { return as<uuidFromValue>(key); }
    std::optional<QUuid> optionalUuid(std::string_view key) const
    {
        return optionalAs<uuidFromValue>(key);
    }
    QByteArray bytes(std::string_view key) const { return as<bytesFromValue>(key); }
    std::optional<QByteArray> optionalBytes(std::string_view key) const
    {
        return optionalAs<bytesFromValue>(key);
    }
    QStringList stringList(std::string_view key) const { return as<stringListFromValue>(key); }
    std::optional<QStringList> optionalStringList(std::string_view key) const
    {
        return optionalAs<stringListFromValue>(key);
    }
    // An array of objects (or other values), each decoded with decode, as listFromValue.
    template <typename Decode> auto list(std::string_view key, Decode &&decode) const
    {
        return listFromValue(required(key), std::forward<Decode>(decode), key);
    }
    template <typename Decode>
    auto optionalList(std::string_view key, Decode &&decode) const
        -> std::optional<decltype(listFromValue(std::declval<const Value &>(), decode, key))>
    {
        if (const Value *found = optionalValue(key))
            return listFromValue(*found, std::forward<Decode>(decode), key);
        return std::nullopt;
    }
    JsonObjectReader nestedObject(std::string_view key) const;
    std::optional<JsonObjectReader> optionalNestedObject(std::string_view key) const;
    // The array itself; optionalArray gives nullptr when missing or null.
    const Value &array(std::string_view key) const;
    const Value *optionalArray(std::string_view key) const;
    // Any value; required throws keyNotFound when missing or null.
    const Value &value(std::string_view key) const;
    const Value *optionalValue(std::string_view key) const;

private:
    const Value &required(std::string_view key) const;

    template <auto read>
    auto as(std::string_view key) const -> decltype(read(std::declval<const Value &>(), key))
    {
        return read(required(key), key);
    }
    template <auto read>
    auto optionalAs(std::string_view key) const
        -> std::optional<decltype(read(std::declval<const Value &>(), key))>
    {
        if (const Value *found = optionalValue(key))
            return read(*found, key);
        return std::nullopt;
    }

    const Value *m_object;
};

} // namespace pellora::json
