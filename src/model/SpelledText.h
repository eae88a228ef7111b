#pragma once

#include "platform/json/Json.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

namespace pellora {

// A text of a record that thousands of records hold, nearly always in one exact spelling of a
// small value (a digest, a blob's name): a text of that spelling is held as the value and
// spelt again when asked for; any other text is held as it was. Either way it gives back,
// hashes and compares as the same text.
//
// Spelling says what the value is and how it is spelt:
//   using Value = ...;                          // compared with ==
//   using TextBuffer = std::array<char16_t, N>; // room for the longest spelling
//   template <typename Text> static std::optional<Value> read(Text text);
//       // the value a whole QStringView or UTF-8 std::string_view spells; none for any text
//       // that spell would not give back exactly
//   static QStringView spell(const Value &value, TextBuffer &buffer);
//   static std::size_t hash(const Value &value, std::size_t seed);
template <typename Spelling> class SpelledText {
public:
    using Value = typename Spelling::Value;
    using TextBuffer = typename Spelling::TextBuffer;

    // The empty text.
    SpelledText() = default;
    // Any text, as a record or a caller gives it.
    SpelledText(const QString &text)
    {
        if (std::optional<Value> value = Spelling::read(QStringView(text)))
            m_form = std::move(*value);
        else
            m_form = text;
    }
    explicit SpelledText(Value value)
        : m_form(std::move(value))
    {
    }
    // The same from the UTF-8 of a text.
    static SpelledText fromUtf8(std::string_view utf8)
    {
        if (std::optional<Value> value = Spelling::read(utf8))
            return SpelledText(std::move(*value));
        return SpelledText(json::textFromUtf8(utf8));
    }

    QString toString() const
    {
        if (const QString *text = std::get_if<QString>(&m_form))
            return *text;
        TextBuffer buffer;
        return text(buffer).toString();
    }
    // The text, spelt into the caller's buffer for a value: nothing is allocated.
    QStringView text(TextBuffer &buffer) const
    {
        if (const QString *text = std::get_if<QString>(&m_form))
            return *text;
        return Spelling::spell(std::get<Value>(m_form), buffer);
    }
    bool isEmpty() const
    {
        const QString *text = std::get_if<QString>(&m_form);
        return text && text->isEmpty();
    }
    bool startsWith(QStringView prefix) const
    {
        TextBuffer buffer;
        return text(buffer).startsWith(prefix);
    }
    // The value the text spells; none for any other text.
    const Value *value() const { return std::get_if<Value>(&m_form); }

    friend bool operator==(const SpelledText &, const SpelledText &) = default;
    friend std::size_t qHash(const SpelledText &spelled, std::size_t seed = 0) noexcept
    {
        if (const QString *text = std::get_if<QString>(&spelled.m_form))
            return qHash(*text, seed);
        return Spelling::hash(std::get<Value>(spelled.m_form), seed);
    }

private:
    std::variant<QString, Value> m_form;
};

} // namespace pellora
