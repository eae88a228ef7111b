#pragma once

#include "platform/defaults/DefaultsValue.h"

#include <QStringList>
#include <optional>

namespace pellora {

// Typed settings kept under text keys, in one suite (one named set of keys). A value reads
// back only as the type it was stored with; any other typed read gives nullopt. Writing never
// fails the caller: a store that cannot save keeps the value in memory and says so through
// lastIssue().
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // Whatever is stored under key, with its type.
    virtual std::optional<DefaultsValue> storedValue(const QString &key) const = 0;
    virtual void setValue(const QString &key, const DefaultsValue &value) = 0;
    // Removing a key that holds nothing is fine.
    virtual void remove(const QString &key) = 0;
    // Every key that holds a value, sorted.
    virtual QStringList keys() const = 0;
    // The last problem met while loading or saving (e.g. a damaged file that was moved
    // aside), in the system's own words; nullopt when there was none.
    virtual std::optional<QString> lastIssue() const = 0;

    bool contains(const QString &key) const { return storedValue(key).has_value(); }

    std::optional<bool> boolValue(const QString &key) const { return as<bool>(key); }
    std::optional<std::int64_t> integerValue(const QString &key) const
    {
        return as<std::int64_t>(key);
    }
    std::optional<double> doubleValue(const QString &key) const { return as<double>(key); }
    std::optional<QString> stringValue(const QString &key) const { return as<QString>(key); }
    std::optional<QByteArray> bytesValue(const QString &key) const { return as<QByteArray>(key); }
    std::optional<Date> dateValue(const QString &key) const { return as<Date>(key); }
    // An array whose elements are all strings.
    std::optional<QStringList> stringArrayValue(const QString &key) const
    {
        return as<QStringList>(key);
    }
    std::optional<DefaultsValue::Array> arrayValue(const QString &key) const
    {
        return as<DefaultsValue::Array>(key);
    }

    void setBool(const QString &key, bool value) { setValue(key, DefaultsValue::boolean(value)); }
    void setInteger(const QString &key, std::int64_t value)
    {
        setValue(key, DefaultsValue::integer(value));
    }
    void setDouble(const QString &key, double value) { setValue(key, DefaultsValue::real(value)); }
    void setString(const QString &key, const QString &value)
    {
        setValue(key, DefaultsValue::string(value));
    }
    void setBytes(const QString &key, const QByteArray &value)
    {
        setValue(key, DefaultsValue::bytes(value));
    }
    void setDate(const QString &key, Date value) { setValue(key, DefaultsValue::date(value)); }
    void setStringArray(const QString &key, const QStringList &value)
    {
        setValue(key, DefaultsValue::stringArray(value));
    }
    void setArray(const QString &key, DefaultsValue::Array value)
    {
        setValue(key, DefaultsValue::array(std::move(value)));
    }

    template <typename T> std::optional<T> value(const DefaultsKey<T> &key) const
    {
        return as<T>(key.name);
    }
    template <typename T> void set(const DefaultsKey<T> &key, const T &value)
    {
        setValue(key.name, DefaultsValue::of(value));
    }
    template <typename T> void remove(const DefaultsKey<T> &key) { remove(key.name); }
    template <typename T> bool contains(const DefaultsKey<T> &key) const
    {
        return contains(key.name);
    }

private:
    template <typename T> std::optional<T> as(const QString &key) const
    {
        const std::optional<DefaultsValue> value = storedValue(key);
        return value ? value->as<T>() : std::nullopt;
    }
};

} // namespace pellora
