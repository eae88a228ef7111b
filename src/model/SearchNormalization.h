#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <limits>

namespace pellora {

// The search form of a text, shared by item search texts, queries and titles: folded for
// case, diacritics and width under the locale, lower-cased, split at whitespace and joined
// with single spaces (no leading, trailing or repeated whitespace).
QString normalizedForSearch(QStringView text, const QLocale &locale = QLocale());

// Splits text at characters with the Unicode White_Space property, walking user-perceived
// characters (so CR LF is one separator). After maxSplits splits the rest of the text,
// separators included, is the last piece. With omittingEmptySubsequences, empty pieces are
// left out (an empty text gives no piece); without it they stay (an empty text gives one
// empty piece). The pieces point into text, which must outlive them.
QList<QStringView> splitOnWhitespace(QStringView text,
                                     qsizetype maxSplits = std::numeric_limits<qsizetype>::max(),
                                     bool omittingEmptySubsequences = true);

// Whether every code unit of text is a user-perceived character of its own: nothing at or
// above U+0300 (no combining marks, surrogates or joiners) and no CR (which joins a following
// LF). Positions and matches in such a text need no grapheme breaking.
bool isOneCodeUnitPerCharacter(QStringView text);

// Whether text is ASCII only.
bool isAsciiText(QStringView text);

// The search form of an ASCII text under a locale without Turkic folding, one code unit at a
// time and without building it: unit(c) is called for each code unit of
// normalizedForSearch(text) in order, until it returns false. Returns whether every unit was
// given (false when unit stopped the walk).
template <typename Unit> bool forEachAsciiSearchFormUnit(QStringView text, Unit unit)
{
    bool spacePending = false;
    bool anyGiven = false;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u' ' || (code >= u'\t' && code <= u'\r')) {
            spacePending = anyGiven;
            continue;
        }
        if (spacePending && !unit(u' '))
            return false;
        spacePending = false;
        anyGiven = true;
        if (!unit(code >= u'A' && code <= u'Z' ? char16_t(code + 0x20) : code))
            return false;
    }
    return true;
}

} // namespace pellora
