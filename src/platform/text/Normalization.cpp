#include "platform/text/Text.h"

#include "platform/text/CodeUnits.h"

#include <QHash>
#include <climits>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace pellora::text {
namespace {

using detail::isAscii;

// ICU keeps each normalizer as a process-wide singleton; looking it up still costs a lock, so
// each is fetched once.
const icu::Normalizer2 *nfcNormalizer()
{
    static const icu::Normalizer2 *instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFCInstance(status);
    }();
    return instance;
}

const icu::Normalizer2 *nfdNormalizer()
{
    static const icu::Normalizer2 *instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFDInstance(status);
    }();
    return instance;
}

const icu::Normalizer2 *nfkcCasefoldNormalizer()
{
    static const icu::Normalizer2 *instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFKCCasefoldInstance(status);
    }();
    return instance;
}

bool fitsIcu(QStringView text)
{
    return text.size() <= INT32_MAX;
}

// A read-only ICU view of the text; no copy is made.
icu::UnicodeString icuAlias(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The text in the normalizer's form. Text ICU cannot take (beyond 2^31 units, or a missing
// normalizer) comes back unchanged.
QString normalized(const icu::Normalizer2 *normalizer, QStringView text)
{
    if (text.isEmpty() || !normalizer || !fitsIcu(text))
        return text.toString();
    const icu::UnicodeString source = icuAlias(text);
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->spanQuickCheckYes(source, status) == source.length() && U_SUCCESS(status))
        return text.toString();
    status = U_ZERO_ERROR;
    icu::UnicodeString result;
    normalizer->normalize(source, result, status);
    if (U_FAILURE(status))
        return text.toString();
    return fromIcu(result);
}

bool usesTurkicCasing(const QLocale &locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

// The Turkic dotted and dotless I fold apart from the Latin ones: capital I belongs with the
// dotless small ı, and the dotted capital İ with i.
QString withTurkicCapitalI(QStringView text)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        QChar &c = result[i];
        const bool dotFollows = i + 1 < result.size() && result[i + 1].unicode() == 0x0307;
        if (c == u'I')
            c = dotFollows ? QChar(u'i') : QChar(0x0131);
        else if (c.unicode() == 0x0130)
            c = QChar(u'i');
    }
    return result;
}

// Removes the nonspacing marks (general category Mn); reports whether any were present.
bool dropNonspacingMarks(QString &text)
{
    QString kept;
    bool dropped = false;
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype start = i;
        const char32_t codePoint = detail::codePointAt(view, i);
        i += detail::codePointLength(view, i);
        if (u_charType(UChar32(codePoint)) == U_NON_SPACING_MARK) {
            if (!dropped)
                kept = view.first(start).toString();
            dropped = true;
        } else if (dropped) {
            kept.append(view.sliced(start, i - start));
        }
    }
    if (dropped)
        text = kept;
    return dropped;
}

QString asciiLowercased(QStringView text)
{
    QString result = text.toString();
    for (QChar &c : result) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return result;
}

using CaseMapping = int32_t (*)(UChar *, int32_t, const UChar *, int32_t, const char *,
                                UErrorCode *);

QString caseMapped(CaseMapping mapping, QStringView text, const QLocale &locale)
{
    if (text.isEmpty() || !fitsIcu(text))
        return text.toString();
    const QByteArray localeId = locale.name().toLatin1();
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    QString result(text.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = mapping(reinterpret_cast<UChar *>(result.data()), length, source, length,
                             localeId.constData(), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(needed);
        status = U_ZERO_ERROR;
        needed = mapping(reinterpret_cast<UChar *>(result.data()), needed, source, length,
                         localeId.constData(), &status);
    }
    if (U_FAILURE(status))
        return text.toString();
    result.truncate(needed);
    return result;
}

} // namespace

QString foldForSearch(QStringView text, const QLocale &locale)
{
    const bool turkic = usesTurkicCasing(locale);
    if (isAscii(text) && !turkic)
        return asciiLowercased(text);
    QString folded = normalized(nfdNormalizer(), turkic ? withTurkicCapitalI(text) : text);
    dropNonspacingMarks(folded);
    folded = normalized(nfkcCasefoldNormalizer(), folded);
    // Compatibility mappings can bring marks back (U+00A8 becomes a space and a combining
    // diaeresis, U+01C4 recomposes into a letter with a caron): take those away as well.
    QString decomposed = normalized(nfdNormalizer(), folded);
    if (dropNonspacingMarks(decomposed))
        return normalized(nfcNormalizer(), decomposed);
    return folded;
}

QString lowercased(QStringView text, const QLocale &locale)
{
    return caseMapped(u_strToLower, text, locale);
}

QString uppercased(QStringView text, const QLocale &locale)
{
    return caseMapped(u_strToUpper, text, locale);
}

QString nfc(QStringView text)
{
    return normalized(nfcNormalizer(), text);
}

QString nfd(QStringView text)
{
    return normalized(nfdNormalizer(), text);
}

bool canonicallyEquivalent(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

std::size_t canonicalHash(QStringView text, std::size_t seed)
{
    if (isAscii(text))
        return qHash(text, seed);
    return qHash(nfc(text), seed);
}

} // namespace pellora::text
