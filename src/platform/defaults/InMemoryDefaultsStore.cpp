#include "platform/defaults/InMemoryDefaultsStore.h"

namespace pellora {

InMemoryDefaultsStore::InMemoryDefaultsStore(QMap<QString, DefaultsValue> values)
    : m_values(std::move(values))
{
}

std::optional<DefaultsValue> InMemoryDefaultsStore::storedValue(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

void InMemoryDefaultsStore::setValue(const QString &key, const DefaultsValue &value)
{
    m_values.insert(key, value);
}

void InMemoryDefaultsStore::remove(const QString &key)
{
    m_values.remove(key);
}

QStringList InMemoryDefaultsStore::keys() const
{
    return m_values.keys();
}

} // namespace pellora
