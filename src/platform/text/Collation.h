#pragma once

#include <QLocale>
#include <QStringView>

namespace pellora::text {

// Orders two texts as the locale sorts words for people, ignoring case (accents still count):
// negative when a comes first, 0 when they sort as equal, positive otherwise. Names shown in a
// list are sorted with it. Thread-safe.
int localizedCaseInsensitiveCompare(QStringView a, QStringView b,
                                    const QLocale &locale = QLocale());

} // namespace pellora::text
