#include "platform/json/Json.h"

#include <cmath>
#include <limits>

namespace pellora::json {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

bool isBase64Character(char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '+' || character == '/';
}

bool isHexDigit(char16_t code)
{
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'f') ||
           (code >= 'A' && code <= 'F');
}

char16_t codeOf(QChar character)
{
    return character.unicode();
}

char16_t codeOf(char character)
{
    return static_cast<unsigned char>(character);
}

// Exactly 8-4-4-4-12 hexadecimal digits, either case.
template <typename Text> bool hasUuidForm(const Text &text)
{
    if (text.size() != 36)
        return false;
    for (int index = 0; index < 36; ++index) {
        const char16_t code = codeOf(text[index]);
        const bool dashExpected = index == 8 || index == 13 || index == 18 || index == 23;
        if (dashExpected ? code != u'-' : !isHexDigit(code))
            return false;
    }
    return true;
}

const std::string &stringOf(const Value &value, std::string_view key, const char *expectedType)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(keyText(key), QString::fromLatin1(expectedType));
    return value.get_ref<const std::string &>();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// JsonDecodingError

JsonDecodingError::JsonDecodingError(Kind kind, QString key, QString expectedType, QString reason)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_expectedType(std::move(expectedType))
    , m_reason(std::move(reason))
{
}

JsonDecodingError JsonDecodingError::keyNotFound(QString key)
{
    return JsonDecodingError(Kind::keyNotFound, std::move(key), {}, {});
}

JsonDecodingError JsonDecodingError::typeMismatch(QString key, QString expectedType)
{
    return JsonDecodingError(Kind::typeMismatch, std::move(key), std::move(expectedType), {});
}

JsonDecodingError JsonDecodingError::dataCorrupted(QString key, QString reason)
{
    return JsonDecodingError(Kind::dataCorrupted, std::move(key), {}, std::move(reason));
}

QString JsonDecodingError::errorDescription() const
{
    if (m_kind == Kind::keyNotFound)
        return QStringLiteral("The data couldn’t be read because it is missing.");
    return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
}

// ---------------------------------------------------------------------------------------------
// Stored forms

QString textFromUtf8(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // fromUtf8 takes a leading U+FEFF for a byte order mark and drops it; in a stored text it
    // is a character of the text.
    if (utf8.starts_with("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}

Value stringValue(const QString &text)
{
    return Value(text.toStdString());
}

QString stringFromValue(const Value &value, std::string_view key)
{
    return textFromUtf8(stringOf(value, key, "string"));
}

Value dateValue(Date date)
{
    return Value(date.secondsSinceReferenceDate);
}

Date dateFromValue(const Value &value, std::string_view key)
{
    if (!value.is_number())
        throw JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("date"));
    return Date::fromSecondsSinceReferenceDate(value.get<double>());
}

QString uuidString(const QUuid &uuid)
{
    QString text(36, Qt::Uninitialized);
    spellUuid(uuid, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

char16_t *spellUuid(const QUuid &uuid, char16_t *out)
{
    // Written digit by digit: QUuid's own text is lower-case, and case-mapping it costs many
    // times more than the writing, for every clip that a history writes, lists or checks.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    const auto writeHex = [&](std::uint64_t value, int digitCount) {
        for (int shift = (digitCount - 1) * 4; shift >= 0; shift -= 4)
            *out++ = digits[(value >> shift) & 0xF];
    };
    writeHex(uuid.data1, 8);
    *out++ = u'-';
    writeHex(uuid.data2, 4);
    *out++ = u'-';
    writeHex(uuid.data3, 4);
    *out++ = u'-';
    writeHex(std::uint64_t(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    *out++ = u'-';
    std::uint64_t node = 0;
    for (int index = 2; index < 8; ++index)
        node = node << 8 | uuid.data4[index];
    writeHex(node, 12);
    return out;
}

Value uuidValue(const QUuid &uuid)
{
    return stringValue(uuidString(uuid));
}

std::optional<QUuid> parseUuidStrictly(QStringView text)
{
    if (!hasUuidForm(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QUuid> parseUuidStrictly(std::string_view utf8)
{
    if (!hasUuidForm(utf8))
        return std::nullopt;
    return QUuid::fromString(QLatin1StringView(utf8.data(), qsizetype(utf8.size())));
}

QUuid uuidFromValue(const Value &value, std::string_view key)
{
    const std::string &text = stringOf(value, key, "UUID");
    if (auto uuid = parseUuidStrictly(std::string_view(text)))
        return *uuid;
    throw JsonDecodingError::dataCorrupted(
        keyText(key), QStringLiteral("Not a UUID of the form 8-4-4-4-12 hexadecimal digits."));
}

Value bytesValue(const QByteArray &bytes)
{
    return Value(bytes.toBase64().toStdString());
}

std::optional<QByteArray> decodeBase64Strictly(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (size > 0 && text[size - 1] == '=')
        padding = (text[size - 2] == '=') ? 2 : 1;
    for (qsizetype index = 0; index < size - padding; ++index) {
        if (!isBase64Character(text[index]))
            return std::nullopt;
    }
    return QByteArray::fromBase64(text.toByteArray());
}

QByteArray bytesFromValue(const Value &value, std::string_view key)
{
    const std::string &text = stringOf(value, key, "bytes");
    if (auto bytes = decodeBase64Strictly(QByteArrayView(text.data(), qsizetype(text.size()))))
        return *bytes;
    throw JsonDecodingError::dataCorrupted(keyText(key),
                                           QStringLiteral("Not padded standard Base64."));
}

std::int64_t int64FromValue(const Value &value, std::string_view key)
{
    const auto doesNotFit = [&](const QString &number) {
        return JsonDecodingError::dataCorrupted(
            keyText(key),
            QStringLiteral("The number %1 is not a whole number within 64 bits.").arg(number));
    };
    switch (value.type()) {
    case Value::value_t::number_integer:
        return value.get<std::int64_t>();
    case Value::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw doesNotFit(QString::number(number));
        return std::int64_t(number);
    }
    case Value::value_t::number_float: {
        const double number = value.get<double>();
        // [-2^63, 2^63) is exactly the range of doubles that convert to int64.
        if (std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63)
            throw doesNotFit(QString::fromLatin1(formatDouble(number)));
        return std::int64_t(number);
    }
    default:
        throw JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("int64"));
    }
}

double doubleFromValue(const Value &value, std::string_view key)
{
    if (!value.is_number())
        throw JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("double"));
    return value.get<double>();
}

bool boolFromValue(const Value &value, std::string_view key)
{
    if (!value.is_boolean())
        throw JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("bool"));
    return value.get<bool>();
}

void requireArray(const Value &value, std::string_view key)
{
    if (!value.is_array())
        throw JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("array"));
}

QStringList stringListFromValue(const Value &value, std::string_view key)
{
    requireArray(value, key);
    QStringList list;
    list.reserve(qsizetype(value.size()));
    for (const Value &element : value)
        list.append(stringFromValue(element, key));
    return list;
}

// ---------------------------------------------------------------------------------------------
// JsonObjectReader

JsonObjectReader::JsonObjectReader(const Value &object, std::string_view key)
    : m_object(&object)
{
    if (!object.is_object())
        throw JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("object"));
}

const Value *JsonObjectReader::optionalValue(std::string_view key) const
{
    const auto found = m_object->find(std::string(key));
    if (found == m_object->end() || found->is_null())
        return nullptr;
    return &*found;
}

const Value &JsonObjectReader::required(std::string_view key) const
{
    if (const Value *found = optionalValue(key))
        return *found;
    throw JsonDecodingError::keyNotFound(keyText(key));
}

const Value &JsonObjectReader::value(std::string_view key) const
{
    return required(key);
}

bool JsonObjectReader::contains(std::string_view key) const
{
    return optionalValue(key) != nullptr;
}

JsonObjectReader JsonObjectReader::nestedObject(std::string_view key) const
{
    return JsonObjectReader(required(key), key);
}

std::optional<JsonObjectReader> JsonObjectReader::optionalNestedObject(std::string_view key) const
{
    const Value *found = optionalValue(key);
    if (!found)
        return std::nullopt;
    return JsonObjectReader(*found, key);
}

const Value &JsonObjectReader::array(std::string_view key) const
{
    const Value &found = required(key);
    requireArray(found, key);
    return found;
}

const Value *JsonObjectReader::optionalArray(std::string_view key) const
{
    const Value *found = optionalValue(key);
    if (found)
        requireArray(*found, key);
    return found;
}

} // namespace pellora::json
