#include "picker/RelativeDateText.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace pellora {

namespace {

struct Span {
    URelativeDateTimeUnit unit;
    double seconds;
};

// From the largest unit down: the first whose length fits the distance is used.
constexpr Span spans[] = {
    {UDAT_REL_UNIT_YEAR, 365 * 86400.0}, {UDAT_REL_UNIT_MONTH, 30 * 86400.0},
    {UDAT_REL_UNIT_WEEK, 7 * 86400.0},   {UDAT_REL_UNIT_DAY, 86400.0},
    {UDAT_REL_UNIT_HOUR, 3600.0},        {UDAT_REL_UNIT_MINUTE, 60.0},
};

QString fromUnicode(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Making a formatter loads locale data; a list draws many dates, so each thread keeps the one
// it made last for each style.
icu::RelativeDateTimeFormatter *formatterFor(const QLocale &locale, RelativeDateStyle style)
{
    struct Cached {
        QString localeName;
        std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    };
    thread_local Cached cache[2];
    Cached &cached = cache[style == RelativeDateStyle::compact ? 0 : 1];
    if (cached.formatter && cached.localeName == locale.name())
        return cached.formatter.get();
    UErrorCode status = U_ZERO_ERROR;
    // The C locale (a bare session) speaks English with English plural rules.
    const QString name =
        locale.language() == QLocale::C ? QStringLiteral("en_US_POSIX") : locale.name();
    const icu::Locale icuLocale(name.toLatin1().constData());
    const UDateRelativeDateTimeFormatterStyle width =
        style == RelativeDateStyle::compact ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG;
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
        icuLocale, nullptr, width, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    cached = {locale.name(), std::move(formatter)};
    return cached.formatter.get();
}

} // namespace

QString relativeDateText(Date date, Date now, RelativeDateStyle style, const QLocale &locale)
{
    const double offset = date.secondsSince(now); // negative: in the past
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = std::trunc(offset);
    for (const Span &span : spans) {
        if (std::fabs(offset) >= span.seconds) {
            unit = span.unit;
            amount = std::trunc(offset / span.seconds);
            break;
        }
    }
    if (amount == 0)
        amount = 0; // no "-0"

    icu::RelativeDateTimeFormatter *formatter = formatterFor(locale, style);
    if (!formatter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    // Under a second either way is "now" in both styles, never "in 0 sec.".
    if (style == RelativeDateStyle::spoken || amount == 0)
        formatter->format(amount, unit, text, status);
    else
        formatter->formatNumeric(amount, unit, text, status);
    if (U_FAILURE(status))
        return {};
    return fromUnicode(text);
}

} // namespace pellora
