#include "platform/text/Text.h"

#include "platform/text/CodeUnits.h"

#include <unicode/uchar.h>

namespace pellora::text {

bool isWhiteSpace(char32_t codePoint)
{
    if (codePoint < 0x80)
        return codePoint == u' ' || (codePoint >= 0x09 && codePoint <= 0x0D);
    return u_hasBinaryProperty(UChar32(codePoint), UCHAR_WHITE_SPACE);
}

bool isWhiteSpaceCharacter(QStringView cluster)
{
    return !cluster.isEmpty() && isWhiteSpace(detail::codePointAt(cluster, 0));
}

namespace {

UGraphemeClusterBreak clusterBreakOf(char32_t codePoint)
{
    return static_cast<UGraphemeClusterBreak>(
        u_getIntPropertyValue(UChar32(codePoint), UCHAR_GRAPHEME_CLUSTER_BREAK));
}

// The code point that ends at text[end - 1].
char32_t codePointBefore(QStringView text, qsizetype end)
{
    const char16_t unit = text[end - 1].unicode();
    if (QChar::isLowSurrogate(unit) && end >= 2 && text[end - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[end - 2].unicode(), unit);
    return unit;
}

} // namespace

void forEachWhiteSpaceCharacter(QStringView text,
                                const std::function<bool(qsizetype begin, qsizetype end)> &visit)
{
    // Whitespace is never a mark, a joiner, a regional indicator, a pictograph or Hangul, so
    // of the cluster rules only these decide: a control (tab, line breaks) stands alone, CR LF
    // together; any other whitespace (space, no-break space...) starts a cluster unless it
    // follows a prepended character, and carries the marks, joiners and spacing marks that
    // follow it.
    qsizetype position = 0;
    while (position < text.size()) {
        const char32_t codePoint = detail::codePointAt(text, position);
        qsizetype end = position + detail::codePointLength(text, position);
        if (!isWhiteSpace(codePoint)) {
            position = end;
            continue;
        }
        const bool isControl = codePoint < 0x80 ? codePoint != u' '
                                                : clusterBreakOf(codePoint) == U_GCB_CONTROL;
        if (!isControl && position > 0 &&
            clusterBreakOf(codePointBefore(text, position)) == U_GCB_PREPEND) {
            position = end;
            continue;
        }
        if (codePoint == u'\r') {
            if (end < text.size() && text[end] == u'\n')
                ++end;
        } else if (!isControl) {
            while (end < text.size()) {
                const UGraphemeClusterBreak next = clusterBreakOf(detail::codePointAt(text, end));
                if (next != U_GCB_EXTEND && next != U_GCB_ZWJ && next != U_GCB_SPACING_MARK)
                    break;
                end += detail::codePointLength(text, end);
            }
        }
        if (!visit(position, end))
            return;
        position = end;
    }
}

QString trimmedWhitespaceAndNewlines(QStringView text)
{
    // No White_Space character lies outside the Basic Multilingual Plane, so a surrogate is
    // never trimmed and the ends can be walked by code unit.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpace(text[start].unicode()))
        ++start;
    while (end > start && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(start, end - start).toString();
}

} // namespace pellora::text
