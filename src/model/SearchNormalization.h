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

} // namespace pellora
