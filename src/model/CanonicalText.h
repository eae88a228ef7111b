#pragma once

#include "platform/text/Text.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

// Equality and hashing of texts inside the model's values: canonically equivalent texts (a
// precomposed letter and its decomposed form) are equal, and their hashes agree.
namespace pellora::canonical {

inline bool equal(const QString &a, const QString &b)
{
    return a == b || text::canonicallyEquivalent(a, b);
}

inline bool equal(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || equal(*a, *b);
}

inline bool equal(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!equal(a[i], b[i]))
            return false;
    }
    return true;
}

// Feeds values one after another into one running hash.
class Hasher {
public:
    explicit Hasher(std::size_t seed)
        : m_hash(seed)
    {
    }

    template <typename T> Hasher &add(const T &value)
    {
        using ::qHash;
        mix(qHash(value, 0));
        return *this;
    }
    Hasher &addText(const QString &text)
    {
        mix(text::canonicalHash(text));
        return *this;
    }
    // Presence, then the text when present.
    Hasher &addText(const std::optional<QString> &text)
    {
        add(text.has_value());
        if (text)
            addText(*text);
        return *this;
    }
    // Count, then each text.
    Hasher &addTexts(const QStringList &texts)
    {
        add(texts.size());
        for (const QString &text : texts)
            addText(text);
        return *this;
    }

    std::size_t result() const { return m_hash; }

private:
    void mix(std::size_t value)
    {
        m_hash ^= value + 0x9e3779b97f4a7c15ULL + (m_hash << 6) + (m_hash >> 2);
    }

    std::size_t m_hash;
};

} // namespace pellora::canonical
