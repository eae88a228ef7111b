#include "model/ClipboardSearchFilters.h"

#include "model/EnumTable.h"

#include <QHashFunctions>

namespace pellora {

namespace {

constexpr RawValueRow<ClipboardAgeFilter> ageNames[] = {
    {ClipboardAgeFilter::any, "any"},         {ClipboardAgeFilter::oneDay, "oneDay"},
    {ClipboardAgeFilter::oneWeek, "oneWeek"}, {ClipboardAgeFilter::oneMonth, "oneMonth"},
    {ClipboardAgeFilter::oneYear, "oneYear"},
};

constexpr RawValueRow<ClipboardPinnedFilter> pinnedNames[] = {
    {ClipboardPinnedFilter::any, "any"},
    {ClipboardPinnedFilter::pinned, "pinned"},
    {ClipboardPinnedFilter::unpinned, "unpinned"},
};

} // namespace

QString rawValue(ClipboardAgeFilter filter)
{
    return rawValueOf(ageNames, filter);
}

std::optional<ClipboardAgeFilter> clipboardAgeFilterFromRawValue(QStringView raw)
{
    return valueWithRawValue(ageNames, raw);
}

std::optional<double> maximumAge(ClipboardAgeFilter filter)
{
    constexpr double day = 86400;
    switch (filter) {
    case ClipboardAgeFilter::any:
        return std::nullopt;
    case ClipboardAgeFilter::oneDay:
        return day;
    case ClipboardAgeFilter::oneWeek:
        return 7 * day;
    case ClipboardAgeFilter::oneMonth:
        return 30 * day;
    case ClipboardAgeFilter::oneYear:
        return 365 * day;
    }
    Q_UNREACHABLE();
}

QString rawValue(ClipboardPinnedFilter filter)
{
    return rawValueOf(pinnedNames, filter);
}

std::optional<ClipboardPinnedFilter> clipboardPinnedFilterFromRawValue(QStringView raw)
{
    return valueWithRawValue(pinnedNames, raw);
}

std::size_t qHash(const ClipboardSourceApplication &application, std::size_t seed) noexcept
{
    return qHashMulti(seed, application.id, application.name);
}

bool ClipboardSearchFilters::hasActiveFilters() const
{
    return kind.has_value() || sourceApplicationBundleIdentifier.has_value() ||
           age != ClipboardAgeFilter::any || pinned != ClipboardPinnedFilter::any;
}

} // namespace pellora
