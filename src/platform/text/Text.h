#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Unicode text services the rest of the system shares: search folding, case mapping,
// normalization forms, the White_Space property, user-perceived characters (extended grapheme
// clusters) and strict decoding of outside bytes. Backed by ICU; every function is thread-safe.
namespace pellora::text {

// Case-, diacritic- and width-insensitive form of a text for search: canonical decomposition,
// nonspacing marks dropped, then NFKC with case folding (marks that a compatibility mapping
// brings back are dropped too). 'Héllo ＷＯＲＬＤ' gives 'hello world',
// 'ß' gives 'ss', 'ﬁ' gives 'fi'. Under a Turkish or Azerbaijani locale the dotted and dotless
// I fold the Turkic way ('I' gives 'ı', 'İ' gives 'i').
QString foldForSearch(QStringView text, const QLocale &locale = QLocale());

// Full Unicode case mapping under the locale's rules ('ß' upper-cases to 'SS', a final sigma
// lower-cases to 'ς').
QString lowercased(QStringView text, const QLocale &locale = QLocale());
QString uppercased(QStringView text, const QLocale &locale = QLocale());

// Normalization forms C (composed) and D (decomposed).
QString nfc(QStringView text);
QString nfd(QStringView text);

// Whether two texts are canonically equivalent (their NFC forms are equal), so a precomposed
// letter equals the letter followed by its combining mark.
bool canonicallyEquivalent(QStringView a, QStringView b);
// A hash that agrees with canonicallyEquivalent: the hash of the NFC form.
std::size_t canonicalHash(QStringView text, std::size_t seed = 0);

// The Unicode White_Space property of one code point (space, tab, line feed, U+0085, U+00A0,
// U+2028, U+3000...; not U+200B).
bool isWhiteSpace(char32_t codePoint);
// Whether a user-perceived character (one grapheme cluster, as graphemeClusters gives it) is
// whitespace: its first code point has the White_Space property. CR LF counts as one.
bool isWhiteSpaceCharacter(QStringView cluster);
// Calls visit(begin, end) with the code-unit range of each user-perceived character of text that
// is whitespace (as isWhiteSpaceCharacter tells of the clusters graphemeClusters gives), in
// order, until it returns false. One pass that breaks clusters only around whitespace and
// collects nothing, so a long text costs little time and no memory.
void forEachWhiteSpaceCharacter(QStringView text,
                                const std::function<bool(qsizetype begin, qsizetype end)> &visit);

// The text cut into user-perceived characters (extended grapheme clusters): CR LF is one,
// a letter with its combining marks is one, emoji sequences and flags are one each. The views
// point into text, which must outlive them.
std::vector<QStringView> graphemeClusters(QStringView text);
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters of text (all of it when it has fewer), cut on a
// cluster boundary.
QStringView leadingGraphemes(QStringView text, qsizetype count);

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and truncated sequences
// are invalid. Decoding gives none for invalid bytes and never inserts replacement characters;
// a leading byte order mark is dropped, as a platform decoder does (later U+FEFF stay).
bool isValidUtf8(QByteArrayView bytes);
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

// UTF-16 as a platform decoder reads it: a leading byte order mark decides the byte order and
// is dropped; without one the bytes are big-endian. An odd byte count or an unpaired surrogate
// gives none. Empty bytes give the empty text.
std::optional<QString> decodeUtf16(QByteArrayView bytes);

// text without the characters that have the White_Space property at both ends (spaces, tabs,
// line breaks, no-break spaces...).
QString trimmedWhitespaceAndNewlines(QStringView text);

} // namespace pellora::text
