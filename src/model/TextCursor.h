#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellora {

// Reads a text of a fixed shape piece by piece, from UTF-16 or from UTF-8 alike (the shapes it
// reads are ASCII). Each read moves past what it matched; a failed read leaves the position
// anywhere, for the caller gives the whole text up.
template <typename Text> class TextCursor {
public:
    enum class HexCase { lower, upper };

    explicit TextCursor(Text text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_position == size(); }

    // The exact ASCII piece.
    bool literal(std::u16string_view expected)
    {
        if (size() - m_position < expected.size())
            return false;
        for (const char16_t unit : expected) {
            if (unitAt(m_position++) != unit)
                return false;
        }
        return true;
    }

    // One byte as two hexadecimal digits of the given case.
    std::optional<std::uint8_t> hexByte(HexCase hexCase)
    {
        if (size() - m_position < 2)
            return std::nullopt;
        const int high = hexValue(unitAt(m_position++), hexCase);
        const int low = hexValue(unitAt(m_position++), hexCase);
        if (high < 0 || low < 0)
            return std::nullopt;
        return std::uint8_t(high << 4 | low);
    }

    // A decimal number as QString::number writes one: no sign, no leading zero, at most largest.
    std::optional<std::uint64_t> decimal(std::uint64_t largest)
    {
        const std::size_t start = m_position;
        std::uint64_t value = 0;
        while (m_position < size()) {
            const char32_t unit = unitAt(m_position);
            if (unit < U'0' || unit > U'9')
                break;
            const std::uint64_t digit = unit - U'0';
            if (value > (largest - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
            ++m_position;
        }
        const std::size_t digits = m_position - start;
        if (digits == 0 || (digits > 1 && unitAt(start) == U'0'))
            return std::nullopt;
        return value;
    }

private:
    std::size_t size() const { return std::size_t(m_text.size()); }

    char32_t unitAt(std::size_t index) const
    {
        if constexpr (std::is_same_v<Text, QStringView>)
            return m_text[qsizetype(index)].unicode();
        else
            return static_cast<unsigned char>(m_text[index]);
    }

    static int hexValue(char32_t unit, HexCase hexCase)
    {
        if (unit >= U'0' && unit <= U'9')
            return int(unit - U'0');
        const char32_t ten = hexCase == HexCase::lower ? U'a' : U'A';
        if (unit >= ten && unit < ten + 6)
            return int(unit - ten) + 10;
        return -1;
    }

    Text m_text;
    std::size_t m_position = 0;
};

// Writes the piece at out; returns the end.
inline char16_t *spellLiteral(std::u16string_view piece, char16_t *out)
{
    for (const char16_t unit : piece)
        *out++ = unit;
    return out;
}

// Writes a byte as two lower-case hexadecimal digits at out; returns the end.
inline char16_t *spellHexByte(std::uint8_t value, char16_t *out)
{
    const char16_t *digits = u"0123456789abcdef";
    *out++ = digits[value >> 4];
    *out++ = digits[value & 0xF];
    return out;
}

// Writes a number in decimal as QString::number does at out; returns the end.
inline char16_t *spellDecimal(std::uint64_t value, char16_t *out)
{
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace pellora
