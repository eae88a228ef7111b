#pragma once

#include "platform/defaults/DefaultsStore.h"

#include <QMap>

namespace pellora {

// A defaults suite that lives only as long as the object: for tests and test runs.
class InMemoryDefaultsStore final : public DefaultsStore {
public:
    InMemoryDefaultsStore() = default;
    explicit InMemoryDefaultsStore(QMap<QString, DefaultsValue> values);

    std::optional<DefaultsValue> storedValue(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;
    std::optional<QString> lastIssue() const override { return std::nullopt; }

    using DefaultsStore::contains;
    using DefaultsStore::remove;

private:
    QMap<QString, DefaultsValue> m_values;
};

} // namespace pellora
