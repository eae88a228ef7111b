#pragma once

#include "platform/foundation/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace pellora {

// The lengths of a date or time part in a locale's own formats (ICU's styles).
enum class DateTextStyle {
    // The part is left out.
    omitted,
    // "12/14/26", "4:42 PM"
    shortened,
    // "Dec 14, 2026"
    abbreviated,
    // "December 14, 2026"
    long_,
    // "Monday, December 14, 2026"
    complete,
};

// The date in the locale's formats for the two styles, in timeZone and in the calendar system
// named by calendar ("gregorian", "buddhist"...; empty: the locale's own). The empty text when
// the locale cannot format it.
QString formattedDate(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle,
                      const QLocale &locale = QLocale(),
                      const QTimeZone &timeZone = QTimeZone::systemTimeZone(),
                      const QString &calendar = QString());

} // namespace pellora
