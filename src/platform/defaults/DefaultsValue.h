#pragma once

#include "platform/foundation/Date.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace pellora {

// One value of the defaults store, with the type it was stored as. Reading it as another type
// gives nothing: there is no coercion (an integer 1 is not a truth value, nor a double).
class DefaultsValue {
public:
    using Array = std::vector<DefaultsValue>;
    enum class Type { boolean, integer, real, string, bytes, date, array };

    static DefaultsValue boolean(bool value) { return DefaultsValue(value); }
    static DefaultsValue integer(std::int64_t value) { return DefaultsValue(value); }
    static DefaultsValue real(double value) { return DefaultsValue(value); }
    static DefaultsValue string(const QString &value) { return DefaultsValue(value); }
    static DefaultsValue bytes(const QByteArray &value) { return DefaultsValue(value); }
    static DefaultsValue date(Date value) { return DefaultsValue(value); }
    static DefaultsValue array(Array values) { return DefaultsValue(std::move(values)); }
    static DefaultsValue stringArray(const QStringList &values);

    // The C++ types a value can be made of and read as (what a DefaultsKey may hold).
    template <typename T>
    static constexpr bool isStoredType =
        std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
        std::is_same_v<T, QString> || std::is_same_v<T, QByteArray> || std::is_same_v<T, Date> ||
        std::is_same_v<T, Array> || std::is_same_v<T, QStringList>;

    template <typename T>
    requires isStoredType<T>
    static DefaultsValue of(const T &value)
    {
        if constexpr (std::is_same_v<T, QStringList>)
            return stringArray(value);
        else
            return DefaultsValue(value);
    }

    Type type() const { return Type(m_value.index()); }

    std::optional<bool> toBool() const { return get<bool>(); }
    std::optional<std::int64_t> toInteger() const { return get<std::int64_t>(); }
    std::optional<double> toDouble() const { return get<double>(); }
    std::optional<QString> toString() const { return get<QString>(); }
    std::optional<QByteArray> toBytes() const { return get<QByteArray>(); }
    std::optional<Date> toDate() const { return get<Date>(); }
    std::optional<Array> toArray() const { return get<Array>(); }
    // An array whose elements are all strings (an empty array included).
    std::optional<QStringList> toStringArray() const;

    template <typename T>
    requires isStoredType<T> std::optional<T> as()
    const
    {
        if constexpr (std::is_same_v<T, QStringList>)
            return toStringArray();
        else
            return get<T>();
    }

    friend bool operator==(const DefaultsValue &, const DefaultsValue &) = default;

private:
    // The alternatives in the order of Type.
    using Storage = std::variant<bool, std::int64_t, double, QString, QByteArray, Date, Array>;

    template <typename T>
    explicit DefaultsValue(T value)
        : m_value(std::move(value))
    {
    }

    template <typename T> std::optional<T> get() const
    {
        if (const T *value = std::get_if<T>(&m_value))
            return *value;
        return std::nullopt;
    }

    Storage m_value;
};

// A key of the defaults store together with the type of its value.
template <typename T> struct DefaultsKey {
    QString name;
};

} // namespace pellora
