#pragma once

#include <QDateTime>
#include <compare>

namespace pellora {

// A point in time as the stored forms keep it: seconds since 2001-01-01T00:00:00Z, with
// the full fraction of a double, so a date read from a file is written back bit for bit.
struct Date {
    // Seconds from the Unix epoch to 2001-01-01T00:00:00Z.
    static constexpr double referenceDateUnixSeconds = 978307200.0;

    double secondsSinceReferenceDate = 0;

    static Date fromSecondsSinceReferenceDate(double seconds) { return Date{seconds}; }
    static Date fromUnixSeconds(double seconds) { return Date{seconds - referenceDateUnixSeconds}; }
    static Date fromDateTime(const QDateTime &dateTime);

    double unixSeconds() const { return secondsSinceReferenceDate + referenceDateUnixSeconds; }
    // Millisecond precision: for display and calendar arithmetic only, never for storage.
    QDateTime toDateTime() const;

    Date adding(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
    double secondsSince(Date other) const
    {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }

    friend auto operator<=>(const Date &, const Date &) = default;
};

} // namespace pellora
