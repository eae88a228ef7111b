#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>

namespace pellora {

// Lookups in a table that describes the cases of an enumeration, one row per case. A row has
// at least `value` (the case) and `rawValue` (its stored name, Latin-1).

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

} // namespace pellora
