#include "picker/PickerPresentation.h"

#include "picker/ClipRowPresentation.h"
#include "picker/PickerTexts.h"

#include <QLocale>

namespace pellora {

namespace texts = pickerTexts;

QString clipCountText(int clipCount)
{
    if (clipCount == 1)
        return texts::oneClip.toString();
    return texts::manyClips.toString().arg(QLocale().toString(clipCount));
}

QString availabilityTitle(AutomaticPasteAvailability availability)
{
    switch (availability) {
    case AutomaticPasteAvailability::ready:
        return texts::readyTitle.toString();
    case AutomaticPasteAvailability::accessibilityRequired:
        return texts::accessibilityRequiredTitle.toString();
    case AutomaticPasteAvailability::restartRequired:
        return texts::restartRequiredTitle.toString();
    case AutomaticPasteAvailability::secureInputActive:
        return texts::secureInputTitle.toString();
    }
    return {};
}

QString availabilityExplanation(AutomaticPasteAvailability availability)
{
    switch (availability) {
    case AutomaticPasteAvailability::ready:
        return texts::readyExplanation.toString();
    case AutomaticPasteAvailability::accessibilityRequired:
        return texts::accessibilityRequiredExplanation.toString();
    case AutomaticPasteAvailability::restartRequired:
        return texts::restartRequiredExplanation.toString();
    case AutomaticPasteAvailability::secureInputActive:
        return texts::secureInputExplanation.toString();
    }
    return {};
}

QString headerStatusTitle(AutomaticPasteAvailability availability, const QString &privacyStatusText)
{
    if (availability != AutomaticPasteAvailability::ready)
        return availabilityTitle(availability);
    return privacyStatusText;
}

bool headerStatusIsWarning(bool isPaused, bool hasPermissionIssue)
{
    return isPaused || hasPermissionIssue;
}

bool isCapturePaused(const ClipboardPrivacyStatus &status)
{
    return status.statusCase() != ClipboardPrivacyStatus::Case::active;
}

QList<PrivacyMenuEntry> privacyMenuEntries(bool isPaused)
{
    if (isPaused)
        return {PrivacyMenuEntry::resumeImmediately, PrivacyMenuEntry::ignoreNextCopy};
    return {PrivacyMenuEntry::ignoreNextCopy};
}

QString privacyMenuEntryTitle(PrivacyMenuEntry entry)
{
    return entry == PrivacyMenuEntry::resumeImmediately ? texts::resumeImmediately.toString()
                                                        : texts::ignoreNextCopy.toString();
}

QString privacyMenuAccessibilityLabel(bool isIgnoringNextCopy)
{
    return isIgnoringNextCopy ? texts::privacyControlsIgnoring.toString()
                              : texts::privacyControls.toString();
}

QString privacyMenuSymbol(bool isIgnoringNextCopy)
{
    return isIgnoringNextCopy ? QStringLiteral("hand.raised.fill") : QStringLiteral("hand.raised");
}

bool showsPermissionPlaceholder(AutomaticPasteAvailability availability, bool copyOnlyMode)
{
    return availability != AutomaticPasteAvailability::ready && !copyOnlyMode;
}

QList<PlaceholderButtonSpec> placeholderButtons(AutomaticPasteAvailability availability)
{
    switch (availability) {
    case AutomaticPasteAvailability::accessibilityRequired:
    case AutomaticPasteAvailability::restartRequired:
        return {{PlaceholderButton::allowAccessibility, true}};
    case AutomaticPasteAvailability::ready:
    case AutomaticPasteAvailability::secureInputActive:
        break;
    }
    return {};
}

QString placeholderButtonTitle(PlaceholderButton)
{
    return texts::allowAccessibility.toString();
}

QString placeholderSymbol(AutomaticPasteAvailability availability)
{
    return availability == AutomaticPasteAvailability::secureInputActive
               ? QStringLiteral("keyboard.badge.ellipsis")
               : QStringLiteral("accessibility");
}

QString placeholderAccessibilityLabel(AutomaticPasteAvailability availability)
{
    return texts::placeholderAccessibilityPrefix.toString() + availabilityTitle(availability);
}

EmptyStateTexts emptyHistoryState(bool isMonitoringEnabled)
{
    if (isMonitoringEnabled) {
        return {QStringLiteral("doc.on.clipboard"), texts::noClipsTitle.toString(),
                texts::noClipsExplanation.toString()};
    }
    return {QStringLiteral("pause.circle"), texts::pausedTitle.toString(),
            texts::pausedExplanation.toString()};
}

EmptyStateTexts noMatchingClipsState()
{
    return {QStringLiteral("magnifyingglass"), texts::noMatchesTitle.toString(),
            texts::noMatchesExplanation.toString()};
}

int activeFilterCount(const ClipboardSearchFilters &filters)
{
    return int(filters.kind.has_value()) +
           int(filters.sourceApplicationBundleIdentifier.has_value()) +
           int(filters.age != ClipboardAgeFilter::any) +
           int(filters.pinned != ClipboardPinnedFilter::any);
}

QString searchPlaceholder(bool pickerSearchEnabled)
{
    return pickerSearchEnabled ? texts::searchPlaceholder.toString()
                               : texts::holdModePlaceholder.toString();
}

bool showsClearButton(const QString &searchQuery)
{
    return !searchQuery.isEmpty();
}

QString filterMenuSymbol(const ClipboardSearchFilters &filters)
{
    return filters.hasActiveFilters() ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                      : QStringLiteral("line.3.horizontal.decrease.circle");
}

QString filterMenuAccessibilityLabel(const ClipboardSearchFilters &filters)
{
    const int count = activeFilterCount(filters);
    if (count == 0)
        return texts::filters.toString();
    return texts::filtersActive.toString().arg(count);
}

QString filterMenuToolTip(const ClipboardSearchFilters &filters)
{
    return filters.hasActiveFilters() ? texts::editActiveFilters.toString()
                                      : texts::filterHistory.toString();
}

QString filterBadgeText(const ClipboardSearchFilters &filters)
{
    const int count = activeFilterCount(filters);
    return count >= 1 ? QString::number(count) : QString();
}

QString ageOptionTitle(ClipboardAgeFilter age)
{
    switch (age) {
    case ClipboardAgeFilter::any:
        return texts::anyDate.toString();
    case ClipboardAgeFilter::oneDay:
        return texts::pastDay.toString();
    case ClipboardAgeFilter::oneWeek:
        return texts::pastWeek.toString();
    case ClipboardAgeFilter::oneMonth:
        return texts::pastMonth.toString();
    case ClipboardAgeFilter::oneYear:
        return texts::pastYear.toString();
    }
    return {};
}

QString pinnedOptionTitle(ClipboardPinnedFilter pinned)
{
    switch (pinned) {
    case ClipboardPinnedFilter::any:
        return texts::allItems.toString();
    case ClipboardPinnedFilter::pinned:
        return texts::pinnedOption.toString();
    case ClipboardPinnedFilter::unpinned:
        return texts::unpinnedOption.toString();
    }
    return {};
}

std::optional<QString>
selectedSourceApplicationName(const ClipboardSearchFilters &filters,
                              const QList<ClipboardSourceApplication> &applications)
{
    if (!filters.sourceApplicationBundleIdentifier)
        return std::nullopt;
    for (const ClipboardSourceApplication &application : applications) {
        if (application.id == *filters.sourceApplicationBundleIdentifier)
            return application.name;
    }
    return std::nullopt;
}

QString typeSubmenuLabel(const ClipboardSearchFilters &filters)
{
    return texts::typeLabel.toString().arg(filters.kind ? kindWord(*filters.kind)
                                                        : texts::all.toString());
}

QString sourceSubmenuLabel(const ClipboardSearchFilters &filters,
                           const QList<ClipboardSourceApplication> &applications)
{
    return texts::sourceLabel.toString().arg(
        selectedSourceApplicationName(filters, applications).value_or(texts::all.toString()));
}

QString ageSubmenuLabel(const ClipboardSearchFilters &filters)
{
    return texts::ageLabel.toString().arg(filters.age == ClipboardAgeFilter::any
                                              ? texts::anyTime.toString()
                                              : ageOptionTitle(filters.age));
}

QString pinnedSubmenuLabel(const ClipboardSearchFilters &filters)
{
    return texts::pinnedLabel.toString().arg(filters.pinned == ClipboardPinnedFilter::any
                                                 ? texts::any.toString()
                                                 : pinnedOptionTitle(filters.pinned));
}

} // namespace pellora
