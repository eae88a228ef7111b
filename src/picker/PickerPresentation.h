#pragma once

#include "model/ClipboardSearchFilters.h"
#include "model/PrivacyModels.h"

#include <QList>
#include <QString>
#include <optional>

namespace pellora {

// The texts and show/hide rules of the picker's header, placeholders, footer and filter bar.
// The widgets only lay these out.

// Header ----------------------------------------------------------------------------------

// "1 clip", else "<n> clips" (0 included), the number grouped in the locale's way.
QString clipCountText(int clipCount);
// The title of an availability ("Ready to Paste", "Allow Automatic Pasting", ...).
QString availabilityTitle(AutomaticPasteAvailability availability);
QString availabilityExplanation(AutomaticPasteAvailability availability);
// The header's status line: the availability's title while pasting is not ready, else the
// privacy status text.
QString headerStatusTitle(AutomaticPasteAvailability availability,
                          const QString &privacyStatusText);
// Whether the status dot and text take the warning colour (else the success colour).
bool headerStatusIsWarning(bool isPaused, bool hasPermissionIssue);
// Whether capture counts as paused for the header: any status other than active.
bool isCapturePaused(const ClipboardPrivacyStatus &status);

enum class PrivacyMenuEntry { resumeImmediately, ignoreNextCopy };
// "Resume Immediately" only while paused, then always "Ignore Next Copy".
QList<PrivacyMenuEntry> privacyMenuEntries(bool isPaused);
QString privacyMenuEntryTitle(PrivacyMenuEntry entry);
QString privacyMenuAccessibilityLabel(bool isIgnoringNextCopy);
// The hand symbol, filled while the next copy will be ignored.
QString privacyMenuSymbol(bool isIgnoringNextCopy);

// Permission placeholder ------------------------------------------------------------------

// Whether the placeholder stands in place of the list.
bool showsPermissionPlaceholder(AutomaticPasteAvailability availability, bool copyOnlyMode);

// One way out of the placeholder: checking again for key posting. The desktop has no permission
// pane to open for it.
enum class PlaceholderButton { allowAccessibility };
struct PlaceholderButtonSpec {
    PlaceholderButton button;
    // The prominent (default) style; else a link.
    bool prominent = false;

    friend bool operator==(const PlaceholderButtonSpec &, const PlaceholderButtonSpec &) = default;
};
// The permission buttons above "Continue in Copy-Only Mode", which is always there.
QList<PlaceholderButtonSpec> placeholderButtons(AutomaticPasteAvailability availability);
QString placeholderButtonTitle(PlaceholderButton button);
QString placeholderSymbol(AutomaticPasteAvailability availability);
QString placeholderAccessibilityLabel(AutomaticPasteAvailability availability);

// Empty states ----------------------------------------------------------------------------

struct EmptyStateTexts {
    QString symbol;
    QString title;
    QString explanation;
};
// An empty history: "No clips yet", or "Monitoring is paused" while monitoring is off.
EmptyStateTexts emptyHistoryState(bool isMonitoringEnabled);
// A history with nothing that matches the search and filters.
EmptyStateTexts noMatchingClipsState();

// Filter bar ------------------------------------------------------------------------------

// The number of filters away from their default (0 to 4).
int activeFilterCount(const ClipboardSearchFilters &filters);
QString searchPlaceholder(bool pickerSearchEnabled);
// The Clear button shows while there is a query.
bool showsClearButton(const QString &searchQuery);
QString filterMenuSymbol(const ClipboardSearchFilters &filters);
QString filterMenuAccessibilityLabel(const ClipboardSearchFilters &filters);
QString filterMenuToolTip(const ClipboardSearchFilters &filters);
// The badge's text: the count, or empty when no filter is on.
QString filterBadgeText(const ClipboardSearchFilters &filters);

QString ageOptionTitle(ClipboardAgeFilter age);
QString pinnedOptionTitle(ClipboardPinnedFilter pinned);
// The name of the chosen source application, when it is still one of the choices.
std::optional<QString>
selectedSourceApplicationName(const ClipboardSearchFilters &filters,
                              const QList<ClipboardSourceApplication> &applications);
// The submenu labels: "Type: All", "Source: Firefox", "Age: Any time", "Pinned: Any".
QString typeSubmenuLabel(const ClipboardSearchFilters &filters);
QString sourceSubmenuLabel(const ClipboardSearchFilters &filters,
                           const QList<ClipboardSourceApplication> &applications);
QString ageSubmenuLabel(const ClipboardSearchFilters &filters);
QString pinnedSubmenuLabel(const ClipboardSearchFilters &filters);

} // namespace pellora
