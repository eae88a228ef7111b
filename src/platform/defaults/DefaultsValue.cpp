#include "platform/defaults/DefaultsValue.h"

namespace pellora {

DefaultsValue DefaultsValue::stringArray(const QStringList &values)
{
    Array elements;
    elements.reserve(size_t(values.size()));
    for (const QString &value : values)
        elements.push_back(string(value));
    return array(std::move(elements));
}

std::optional<QStringList> DefaultsValue::toStringArray() const
{
    const Array *elements = std::get_if<Array>(&m_value);
    if (!elements)
        return std::nullopt;
    QStringList strings;
    strings.reserve(qsizetype(elements->size()));
    for (const DefaultsValue &element : *elements) {
        const std::optional<QString> string = element.toString();
        if (!string)
            return std::nullopt;
        strings.append(*string);
    }
    return strings;
}

} // namespace pellora
