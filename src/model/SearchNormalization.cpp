#include "model/SearchNormalization.h"

#include "platform/text/Text.h"

#include <vector>

namespace pellora {

namespace {

bool isAsciiWithoutCarriageReturn(QStringView text)
{
    for (QChar character : text) {
        if (character.unicode() >= 0x80 || character == u'\r')
            return false;
    }
    return true;
}

bool isAsciiWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// The user-perceived characters of text, with whether each is whitespace. ASCII text without
// CR is one character per code unit and needs no cluster breaking.
struct Character {
    qsizetype begin;
    qsizetype end;
    bool isSeparator;
};

std::vector<Character> charactersOf(QStringView text)
{
    std::vector<Character> characters;
    if (isAsciiWithoutCarriageReturn(text)) {
        characters.reserve(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            characters.push_back({i, i + 1, isAsciiWhiteSpace(text[i].unicode())});
        return characters;
    }
    const std::vector<QStringView> clusters = text::graphemeClusters(text);
    characters.reserve(clusters.size());
    for (QStringView cluster : clusters) {
        const qsizetype begin = cluster.data() - text.data();
        characters.push_back({begin, begin + cluster.size(), text::isWhiteSpaceCharacter(cluster)});
    }
    return characters;
}

bool foldsTheTurkicWay(const QLocale &locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

} // namespace

QList<QStringView> splitOnWhitespace(QStringView text, qsizetype maxSplits,
                                     bool omittingEmptySubsequences)
{
    QList<QStringView> pieces;
    auto appendPiece = [&](qsizetype begin, qsizetype end) {
        if (begin == end && omittingEmptySubsequences)
            return false;
        pieces.append(text.sliced(begin, end - begin));
        return true;
    };

    if (maxSplits == 0 || text.isEmpty()) {
        appendPiece(0, text.size());
        return pieces;
    }

    qsizetype pieceBegin = 0;
    for (const Character &character : charactersOf(text)) {
        if (!character.isSeparator)
            continue;
        const bool appended = appendPiece(pieceBegin, character.begin);
        pieceBegin = character.end;
        if (appended && pieces.size() == maxSplits)
            break;
    }
    if (pieceBegin != text.size() || !omittingEmptySubsequences)
        pieces.append(text.sliced(pieceBegin));
    return pieces;
}

QString normalizedForSearch(QStringView text, const QLocale &locale)
{
    QString lowered;
    if (isAsciiWithoutCarriageReturn(text) && !foldsTheTurkicWay(locale)) {
        // Folding ASCII changes nothing but letter case.
        lowered = text.toString().toLower();
    } else {
        lowered = text::lowercased(text::foldForSearch(text, locale), locale);
    }
    const QList<QStringView> words = splitOnWhitespace(lowered);
    QString joined;
    qsizetype length = words.size();
    for (QStringView word : words)
        length += word.size();
    joined.reserve(length);
    for (QStringView word : words) {
        if (!joined.isEmpty())
            joined += u' ';
        joined += word;
    }
    return joined;
}

} // namespace pellora
