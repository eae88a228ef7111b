#include "platform/text/DateText.h"

#include <memory>
#include <unicode/udat.h>

namespace pellora {

namespace {

UDateFormatStyle icuStyle(DateTextStyle style)
{
    switch (style) {
    case DateTextStyle::omitted:
        return UDAT_NONE;
    case DateTextStyle::shortened:
        return UDAT_SHORT;
    case DateTextStyle::abbreviated:
        return UDAT_MEDIUM;
    case DateTextStyle::long_:
        return UDAT_LONG;
    case DateTextStyle::complete:
        return UDAT_FULL;
    }
    return UDAT_NONE;
}

QByteArray icuLocaleId(const QLocale &locale, const QString &calendar)
{
    QByteArray id = locale.language() == QLocale::C ? QByteArrayLiteral("en_US_POSIX")
                                                    : locale.name().toLatin1();
    if (!calendar.isEmpty())
        id += "@calendar=" + calendar.toLatin1();
    return id;
}

struct DateFormatCloser {
    void operator()(UDateFormat *format) const { udat_close(format); }
};

} // namespace

QString formattedDate(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle,
                      const QLocale &locale, const QTimeZone &timeZone, const QString &calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeId = icuLocaleId(locale, calendar);
    const QString zone = QString::fromLatin1(timeZone.id());
    std::unique_ptr<UDateFormat, DateFormatCloser> format(udat_open(
        icuStyle(timeStyle), icuStyle(dateStyle), localeId.constData(),
        reinterpret_cast<const UChar *>(zone.utf16()), int32_t(zone.size()), nullptr, 0, &status));
    if (U_FAILURE(status))
        return QString();
    const UDate milliseconds = date.unixSeconds() * 1000.0;
    QString text(64, Qt::Uninitialized);
    int32_t length = udat_format(format.get(), milliseconds, reinterpret_cast<UChar *>(text.data()),
                                 int32_t(text.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.resize(length);
        length = udat_format(format.get(), milliseconds, reinterpret_cast<UChar *>(text.data()),
                             int32_t(text.size()), nullptr, &status);
    }
    if (U_FAILURE(status))
        return QString();
    text.resize(length);
    return text;
}

} // namespace pellora
