#pragma once

#include "platform/foundation/Date.h"

#include <QLocale>
#include <QString>

namespace pellora {

// How a date is told relative to now, by ICU in the given locale.
enum class RelativeDateStyle {
    // Numeric, short units ("5 min. ago", "3 days ago"): the date on a row.
    compact,
    // Named where the language has a word, wide units ("yesterday", "5 minutes ago"): the
    // date a screen reader speaks.
    spoken,
};

// The date as seen from now, in the largest whole unit that fits: seconds under a minute,
// then minutes, hours, days, weeks (from 7 days), months (from 30 days) and years (from 365
// days). Under a second either way is "now"; dates in the future read "in ...".
QString relativeDateText(Date date, Date now, RelativeDateStyle style,
                         const QLocale &locale = QLocale());

} // namespace pellora
