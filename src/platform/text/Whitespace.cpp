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
