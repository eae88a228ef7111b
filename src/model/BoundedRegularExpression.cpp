#include "model/BoundedRegularExpression.h"

#include <unicode/uregex.h>

#include <algorithm>
#include <limits>

namespace pellora {

namespace {

const UChar *utf16(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

} // namespace

BoundedRegularExpression::BoundedRegularExpression(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    URegularExpression *regex =
        uregex_open(utf16(pattern), static_cast<int32_t>(pattern.size()), 0, &parseError, &status);
    if (U_FAILURE(status)) {
        uregex_close(regex);
        return;
    }
    m_regex = regex;
}

BoundedRegularExpression::~BoundedRegularExpression()
{
    uregex_close(m_regex);
}

std::int32_t BoundedRegularExpression::workLimit(qsizetype textLength)
{
    // Measured on large ordinary documents (script-heavy HTML, minified HTML, prose), no
    // pattern used here costs more than one unit per 6,000 characters; the allowance is six
    // times that, plus a floor for short texts. A minified page whose <img> tags make the
    // emphasis pattern scan to the end of the line once per tag costs a thousand times more.
    const qsizetype limit = 50 + textLength / 1000;
    return static_cast<std::int32_t>(
        std::min<qsizetype>(limit, std::numeric_limits<int32_t>::max()));
}

bool BoundedRegularExpression::startSearch(const QString &text) const
{
    if (!m_regex || text.size() > std::numeric_limits<int32_t>::max())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(m_regex, utf16(text), static_cast<int32_t>(text.size()), &status);
    uregex_setTimeLimit(m_regex, workLimit(text.size()), &status);
    return U_SUCCESS(status);
}

bool BoundedRegularExpression::findNext(bool *limitReached) const
{
    UErrorCode status = U_ZERO_ERROR;
    const bool found = uregex_findNext(m_regex, &status);
    if (U_FAILURE(status)) {
        *limitReached = true;
        return false;
    }
    return found;
}

QString BoundedRegularExpression::group(const QString &text, int number) const
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t start = uregex_start(m_regex, number, &status);
    const int32_t end = uregex_end(m_regex, number, &status);
    if (U_FAILURE(status) || start < 0 || end < start)
        return {};
    return text.mid(start, end - start);
}

BoundedRegularExpression::Matches BoundedRegularExpression::findAll(const QString &text) const
{
    Matches result;
    if (!startSearch(text)) {
        result.isComplete = m_regex == nullptr;
        return result;
    }
    bool limitReached = false;
    while (findNext(&limitReached)) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = uregex_start(m_regex, 0, &status);
        const int32_t end = uregex_end(m_regex, 0, &status);
        result.matches.append(Match{start, end - start, text.mid(start, end - start)});
    }
    result.isComplete = !limitReached;
    return result;
}

std::optional<QString> BoundedRegularExpression::replacingAll(const QString &text,
                                                              QStringView replacement) const
{
    if (!m_regex)
        return text;
    if (!startSearch(text))
        return std::nullopt;
    QString output;
    qsizetype copiedUpTo = 0;
    bool limitReached = false;
    while (findNext(&limitReached)) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = uregex_start(m_regex, 0, &status);
        const int32_t end = uregex_end(m_regex, 0, &status);
        output += QStringView(text).mid(copiedUpTo, start - copiedUpTo);
        const int groupCount = uregex_groupCount(m_regex, &status);
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            const QChar c = replacement[i];
            if (c == u'\\' && i + 1 < replacement.size()) {
                output += replacement[++i];
            } else if (c == u'$' && i + 1 < replacement.size() && replacement[i + 1].isDigit() &&
                       replacement[i + 1].digitValue() <= groupCount) {
                output += group(text, replacement[++i].digitValue());
            } else {
                output += c;
            }
        }
        copiedUpTo = end;
    }
    if (limitReached)
        return std::nullopt;
    output += QStringView(text).mid(copiedUpTo);
    return output;
}

} // namespace pellora
