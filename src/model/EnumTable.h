#pragma once

#include "platform/json/Json.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>

namespace pellora {

// Lookups in a table that describes the cases of an enumeration, one row per case. A row has
// at least `value` (the case) and `rawValue` (its stored name, Latin-1).

// A row with nothing but the case and its stored name.
template <typename Enum> struct RawValueRow {
    Enum value;
    const char *rawValue;
};

template <typename Row, std::size_t N>
const Row &rowOf(const Row (&rows)[N], decltype(Row::value) value)
{
    for (const Row &row : rows) {
        if (row.value == value)
            return row;
    }
    Q_UNREACHABLE();
}

template <typename Row, std::size_t N>
QString rawValueOf(const Row (&rows)[N], decltype(Row::value) value)
{
    return QString::fromLatin1(rowOf(rows, value).rawValue);
}

// The case whose stored name is exactly raw (case-sensitive); none for anything else.
template <typename Row, std::size_t N>
std::optional<decltype(Row::value)> valueWithRawValue(const Row (&rows)[N], QStringView raw)
{
    for (const Row &row : rows) {
        if (raw == QLatin1String(row.rawValue))
            return row.value;
    }
    return std::nullopt;
}

// The stored name as a JSON string.
template <typename Row, std::size_t N>
json::Value rawValueJson(const Row (&rows)[N], decltype(Row::value) value)
{
    return json::stringValue(rawValueOf(rows, value));
}

// The case a JSON string names. Throws json::JsonDecodingError for another kind of value or
// an unknown name ("not a <what>: <name>").
template <typename Row, std::size_t N>
decltype(Row::value) valueFromJson(const Row (&rows)[N], const json::Value &value,
                                   const QString &what)
{
    const QString raw = json::stringFromValue(value);
    if (const std::optional<decltype(Row::value)> found = valueWithRawValue(rows, raw))
        return *found;
    throw json::JsonDecodingError::dataCorrupted({}, u"not a %1: %2"_qs.arg(what, raw));
}

} // namespace pellora
