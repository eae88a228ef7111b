#pragma once

#include "model/ClipboardItem.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

namespace pellora {

// How long ago an entry may have been copied last to be shown.
enum class ClipboardAgeFilter { any, oneDay, oneWeek, oneMonth, oneYear };

inline constexpr std::array<ClipboardAgeFilter, 5> allClipboardAgeFilters = {
    ClipboardAgeFilter::any,      ClipboardAgeFilter::oneDay,  ClipboardAgeFilter::oneWeek,
    ClipboardAgeFilter::oneMonth, ClipboardAgeFilter::oneYear,
};

// The stored name: the case name ("oneWeek").
QString rawValue(ClipboardAgeFilter filter);
// Exactly the five names, case-sensitive; none otherwise.
std::optional<ClipboardAgeFilter> clipboardAgeFilterFromRawValue(QStringView raw);
// In seconds; none for any. A month is 30 days and a year 365.
std::optional<double> maximumAge(ClipboardAgeFilter filter);

// Whether pinned entries, unpinned entries or both are shown.
enum class ClipboardPinnedFilter { any, pinned, unpinned };

inline constexpr std::array<ClipboardPinnedFilter, 3> allClipboardPinnedFilters = {
    ClipboardPinnedFilter::any, ClipboardPinnedFilter::pinned, ClipboardPinnedFilter::unpinned};

QString rawValue(ClipboardPinnedFilter filter);
std::optional<ClipboardPinnedFilter> clipboardPinnedFilterFromRawValue(QStringView raw);

// The source filter value, and the source choice id, that stand for entries copied from no
// known application.
inline constexpr QStringView unknownSourceApplicationID = u"__pellora_unknown_source__";

// One choice of the source-application filter: a bundle identifier (or
// unknownSourceApplicationID) and the name shown for it.
struct ClipboardSourceApplication {
    QString id;
    QString name;

    friend bool operator==(const ClipboardSourceApplication &,
                           const ClipboardSourceApplication &) = default;
};

std::size_t qHash(const ClipboardSourceApplication &application, std::size_t seed = 0) noexcept;

// The filter choices of the picker. The default value filters nothing.
struct ClipboardSearchFilters {
    std::optional<ClipboardItem::Kind> kind;
    // A bundle identifier, or unknownSourceApplicationID for entries without one.
    std::optional<QString> sourceApplicationBundleIdentifier;
    ClipboardAgeFilter age = ClipboardAgeFilter::any;
    ClipboardPinnedFilter pinned = ClipboardPinnedFilter::any;

    // Whether any choice differs from the default (an empty source text counts as a choice).
    bool hasActiveFilters() const;

    friend bool operator==(const ClipboardSearchFilters &,
                           const ClipboardSearchFilters &) = default;
};

} // namespace pellora
