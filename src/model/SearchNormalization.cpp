#include "model/SearchNormalization.h"

#include "platform/text/Text.h"

#include <cstdint>
#include <cstring>

namespace pellora {

namespace {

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
    QString joined(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(joined.data());
    qsizetype length = 0;
    forEachAsciiSearchFormUnit(text, [&](char16_t unit) {
        out[length++] = unit;
        return true;
    });
    joined.truncate(length);
    return joined;
}

// Eight code units as one vector.
using CodeUnitLanes = std::uint16_t __attribute__((vector_size(16)));

bool anyLane(CodeUnitLanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

bool isAsciiText(QStringView text)
{
    for (QChar character : text) {
        if (character.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isOneCodeUnitPerCharacter(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype length = text.size();
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        CodeUnitLanes lanes;
        std::memcpy(&lanes, units + i, sizeof lanes);
        if (anyLane((lanes >= std::uint16_t(0x0300)) | (lanes == std::uint16_t(u'\r'))))
            return false;
    }
    for (; i < length; ++i) {
        if (units[i] >= 0x0300 || units[i] == u'\r')
            return false;
    }
    return true;
}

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
    if (isAsciiText(text) && !foldsTheTurkicWay(locale))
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
