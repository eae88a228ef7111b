#include "model/SearchNormalization.h"

#include "platform/text/Text.h"

namespace pellora {

namespace {

bool isAscii(QStringView text)
{
    for (QChar character : text) {
        if (character.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isAsciiWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// Calls word(piece) for each non-empty piece between separators, in order.
template <typename Word> void forEachWord(QStringView text, Word word)
{
    qsizetype pieceBegin = 0;
    text::forEachWhiteSpaceCharacter(text, [&](qsizetype begin, qsizetype end) {
        if (begin > pieceBegin)
            word(text.sliced(pieceBegin, begin - pieceBegin));
        pieceBegin = end;
        return true;
    });
    if (pieceBegin < text.size())
        word(text.sliced(pieceBegin));
}

bool foldsTheTurkicWay(const QLocale &locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

// ASCII folds to its lower case alone: lower-cased and joined in one pass.
QString normalizedAscii(QStringView text)
{
    QString joined;
    joined.reserve(text.size());
    bool spacePending = false;
    for (QChar character : text) {
        const char16_t unit = character.unicode();
        if (isAsciiWhiteSpace(unit)) {
            spacePending = !joined.isEmpty();
            continue;
        }
        if (spacePending)
            joined += u' ';
        spacePending = false;
        joined += unit >= u'A' && unit <= u'Z' ? QChar(unit + 0x20) : character;
    }
    return joined;
}

} // namespace

QList<QStringView> splitOnWhitespace(QStringView text, qsizetype maxSplits,
                                     bool omittingEmptySubsequences)
{
    QList<QStringView> pieces;
    if (maxSplits == 0 || text.isEmpty()) {
        if (!text.isEmpty() || !omittingEmptySubsequences)
            pieces.append(text);
        return pieces;
    }

    qsizetype pieceBegin = 0;
    text::forEachWhiteSpaceCharacter(text, [&](qsizetype begin, qsizetype end) {
        const bool appended = begin > pieceBegin || !omittingEmptySubsequences;
        if (appended)
            pieces.append(text.sliced(pieceBegin, begin - pieceBegin));
        pieceBegin = end;
        return !(appended && pieces.size() == maxSplits);
    });
    if (pieceBegin != text.size() || !omittingEmptySubsequences)
        pieces.append(text.sliced(pieceBegin));
    return pieces;
}

QString normalizedForSearch(QStringView text, const QLocale &locale)
{
    if (isAscii(text) && !foldsTheTurkicWay(locale))
        return normalizedAscii(text);
    const QString lowered = text::lowercased(text::foldForSearch(text, locale), locale);
    QString joined;
    joined.reserve(lowered.size());
    forEachWord(lowered, [&](QStringView word) {
        if (!joined.isEmpty())
            joined += u' ';
        joined += word;
    });
    return joined;
}

} // namespace pellora
