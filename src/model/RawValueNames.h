#pragma once

#include "platform/json/Json.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <span>

namespace pellora {

// One case of an enumeration with its raw value, the text it is stored and compared by.
template <typename Enum> struct RawValueName {
    Enum value;
    const char16_t *raw;
};

// The raw value of a case in a table of names (empty when the table lacks the case).
template <typename Enum> QString rawValueIn(std::span<const RawValueName<Enum>> names, Enum value)
{
    for (const RawValueName<Enum> &entry : names) {
        if (entry.value == value)
            return QString::fromUtf16(entry.raw);
    }
    return {};
}

// The case whose raw value is exactly raw (letter case included); none for any other text.
template <typename Enum>
std::optional<Enum> caseWithRawValue(std::span<const RawValueName<Enum>> names, QStringView raw)
{
    for (const RawValueName<Enum> &entry : names) {
        if (raw == QStringView(entry.raw))
            return entry.value;
    }
    return std::nullopt;
}

// The case a JSON string names. Throws json::JsonDecodingError for another kind of value or
// an unknown name; what names the enumeration in the error's reason.
template <typename Enum>
Enum caseFromJson(std::span<const RawValueName<Enum>> names, const json::Value &value,
                  const QString &what)
{
    const QString raw = json::stringFromValue(value);
    if (const std::optional<Enum> found = caseWithRawValue(names, raw))
        return *found;
    throw json::JsonDecodingError::dataCorrupted({}, u"not a %1: %2"_qs.arg(what, raw));
}

} // namespace pellora
