#pragma once

#include "automation/client/AutomationClientTexts.h"

#include <QString>

// Every text that automation shows: the entity, the actions and their parameters, the choices.
// The command line's own texts (and the titles its shortcuts name) are AutomationClientTexts';
// the failures' texts are PelloraIntentError's.
namespace pellora::automationTexts {

// A text the command-line client shares, as the service shows it.
inline QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline const QString entityTypeName = QStringLiteral("Clipboard Item");
inline const QString entityTitle = QStringLiteral("Clipboard Item");
// Between the kind and the date of an item's subtitle: a space, U+00B7, a space.
inline const QString subtitleSeparator = QStringLiteral(" \u00B7 ");

inline const QString getLatestClipTitle = textOf(automationClientTexts::getLatestClipTitle);
inline const QString searchClipboardHistoryTitle =
    textOf(automationClientTexts::searchClipboardHistoryTitle);
inline const QString copyOrPasteClipboardItemTitle = QStringLiteral("Copy or Paste Clipboard Item");
inline const QString createPinnedClipboardItemTitle =
    QStringLiteral("Create Pinned Clipboard Item");
inline const QString pauseMonitoringTitle = textOf(automationClientTexts::pauseMonitoringTitle);
inline const QString resumeMonitoringTitle = textOf(automationClientTexts::resumeMonitoringTitle);
inline const QString clearRecentHistoryTitle = QStringLiteral("Clear Recent Pellora History");

inline const QString queryParameter = QStringLiteral("Query");
inline const QString itemParameter = QStringLiteral("Clipboard Item");
inline const QString actionParameter = QStringLiteral("Action");
inline const QString textParameter = QStringLiteral("Text");
inline const QString titleParameter = QStringLiteral("Title");
inline const QString createAsSnippetParameter = QStringLiteral("Create as Snippet");
inline const QString folderParameter = QStringLiteral("Snippet Folder");
inline const QString keywordParameter = QStringLiteral("Expansion Keyword");
inline const QString durationParameter = QStringLiteral("Duration");
inline const QString rangeParameter = QStringLiteral("Range");

inline const QString transferActionTypeName = QStringLiteral("Transfer Action");
inline const QString copyCase = QStringLiteral("Copy");
inline const QString pasteCase = QStringLiteral("Paste");
inline const QString pauseDurationTypeName = QStringLiteral("Pause Duration");
inline const QString fifteenMinutesCase = QStringLiteral("15 Minutes");
inline const QString oneHourCase = QStringLiteral("One Hour");
inline const QString indefinitelyCase = QStringLiteral("Indefinitely");
inline const QString clearRangeTypeName = QStringLiteral("Clear Range");
inline const QString lastFiveMinutesCase = QStringLiteral("Last 5 Minutes");
inline const QString lastFifteenMinutesCase = QStringLiteral("Last 15 Minutes");
inline const QString lastSixtyMinutesCase = QStringLiteral("Last 60 Minutes");

// The application's name where a phrase names it.
inline const QString applicationName = textOf(automationClientTexts::applicationName);

// Refusals of the session-bus service that no action text covers.
inline const QString callerNotAllowed = QStringLiteral("Not allowed.");
// %1: the parameter's title, %2: the value given, %3: the accepted values.
inline const QString unknownChoice = QStringLiteral("Unknown %1: %2. Choose one of: %3.");
inline const QString argumentTooLong =
    QStringLiteral("%1 is too long: at most %2 characters are accepted.");

} // namespace pellora::automationTexts
