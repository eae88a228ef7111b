#pragma once

#include <QStringView>

// Small UTF-16 helpers shared by the text layer's sources; not part of its interface.
namespace pellora::text::detail {

inline bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The code point that starts at text[at]: a surrogate pair as one, a lone surrogate as itself.
inline char32_t codePointAt(QStringView text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[at + 1].unicode());
    return unit;
}

// The number of code units of the code point at text[at].
inline qsizetype codePointLength(QStringView text, qsizetype at)
{
    return QChar::requiresSurrogates(codePointAt(text, at)) ? 2 : 1;
}

} // namespace pellora::text::detail
