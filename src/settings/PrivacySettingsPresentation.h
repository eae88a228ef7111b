#pragma once

#include "model/PrivacyModels.h"
#include "platform/foundation/Date.h"
#include "storage/HistoryClearRange.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

class NamedColor;

// The Privacy pane's own words, kept together so that tests can read them.
namespace PrivacySettingsTexts {
inline constexpr QStringView monitorClipboard = u"Monitor Clipboard";
inline constexpr QStringView privateState = u"Private State";
inline constexpr QStringView pause = u"Pause";
inline constexpr QStringView resume = u"Resume";
inline constexpr QStringView ignoreNextCopy = u"Ignore Next Copy";
inline constexpr QStringView cancelIgnoreNextCopy = u"Cancel Ignore Next Copy";
inline constexpr QStringView clearRecentHistory = u"Clear Recent History";
inline constexpr QStringView images = u"Images";
inline constexpr QStringView files = u"Files";
inline constexpr QStringView richText = u"Rich Text and HTML";
inline constexpr QStringView otherFormats = u"Other Clipboard Formats";
inline constexpr QStringView shareAnalytics = u"Share Anonymous Usage Analytics";
inline constexpr QStringView analyticsExplanation =
    u"Off by default. If you opt in, Pellora configures the analytics service its packager set "
    u"up to report feature "
    u"actions, outcomes, content categories, and bucketed counts. Clipboard contents, titles, "
    u"notes, URLs, file paths, search text, snippet keywords, and source applications are never "
    u"included. Turning this off stops collection immediately.";
inline constexpr QStringView excludedApplications = u"Excluded Applications";
inline constexpr QStringView excludedApplicationsCaption =
    u"Copies from these apps are rejected before persistence.";
inline constexpr QStringView addApplication = u"Add Application\u2026";
inline constexpr QStringView defaultEntry = u"Default";
inline constexpr QStringView remove = u"Remove";
inline constexpr QStringView closingNote =
    u"History is stored only on this computer in ~/.local/share/Pellora. Concealed, transient, "
    u"auto-generated, and known password-manager content is never stored. "
    u"App-specific formats are off by default.";
inline constexpr QStringView removalTitle = u"Remove password-manager protection?";
inline constexpr QStringView removalMessage =
    u"Pellora may capture secrets copied from this application. Sensitive clipboard markers "
    u"will still be ignored.";
inline constexpr QStringView removalCancel = u"Cancel";
inline constexpr QStringView removalConfirm = u"Remove Exclusion";
} // namespace PrivacySettingsTexts

// How the Private State row draws a status: its symbol and the colour of the symbol.
struct PrivacyStatusAppearance {
    const NamedColor *color;
    QString symbolName;
};

PrivacyStatusAppearance privacyStatusAppearance(ClipboardPrivacyStatus::Case status);

// "Resume" is offered whenever capture is not simply running, also while monitoring is off.
bool resumeIsEnabled(ClipboardPrivacyStatus::Case status);

// The ignore button's title: the cancel form while a window is set, whatever its date.
QString ignoreNextCopyTitle(const std::optional<Date> &ignoreNextCopyDeadline);

// The entries of the "Pause" menu, in menu order.
struct PauseMenuEntry {
    CapturePauseChoice choice;
    QString title;
};
const QList<PauseMenuEntry> &pauseMenuEntries();

// The entries of the "Clear Recent History" menu, in menu order.
struct ClearHistoryMenuEntry {
    HistoryClearRange range;
    QString title;
};
const QList<ClearHistoryMenuEntry> &clearHistoryMenuEntries();

} // namespace pellora
