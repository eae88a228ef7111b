#pragma once

#include <QString>

// Every text that automation shows: the entity, the actions and their parameters, the choices,
// the App Shortcuts and the command line. The failures' texts are PelloraIntentError's.
namespace pellora::automationTexts {

inline const QString entityTypeName = QStringLiteral("Clipboard Item");
inline const QString entityTitle = QStringLiteral("Clipboard Item");
// Between the kind and the date of an item's subtitle: a space, U+00B7, a space.
inline const QString subtitleSeparator = QStringLiteral(" \u00B7 ");

inline const QString getLatestClipTitle = QStringLiteral("Get Latest Clipboard Item");
inline const QString searchClipboardHistoryTitle = QStringLiteral("Search Clipboard History");
inline const QString copyOrPasteClipboardItemTitle = QStringLiteral("Copy or Paste Clipboard Item");
inline const QString createPinnedClipboardItemTitle =
    QStringLiteral("Create Pinned Clipboard Item");
inline const QString pauseMonitoringTitle = QStringLiteral("Pause Pellora Monitoring");
inline const QString resumeMonitoringTitle = QStringLiteral("Resume Pellora Monitoring");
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
inline const QString applicationName = QStringLiteral("Pellora");

// Refusals of the session-bus service that no action text covers.
inline const QString callerNotAllowed = QStringLiteral("Not allowed.");
// %1: the parameter's title, %2: the value given, %3: the accepted values.
inline const QString unknownChoice = QStringLiteral("Unknown %1: %2. Choose one of: %3.");
inline const QString argumentTooLong =
    QStringLiteral("%1 is too long: at most %2 characters are accepted.");

// The command line.
inline const QString pinnedColumn = QStringLiteral("pinned");
inline const QString usage = QStringLiteral(
    "Usage: pellora --intent ACTION [ARGUMENTS]\n"
    "  latest                      print the newest item's text\n"
    "  search QUERY                list up to 50 matching items, one per line: its id, title,\n"
    "                              kind and date (and \"pinned\"), apart by tabs\n"
    "  copy ID | paste ID          copy an item, or copy it and paste it into the front "
    "window\n"
    "  create TEXT [--title TITLE] [--snippet [--folder FOLDER] [--keyword KEYWORD]]\n"
    "                              store TEXT as a pinned item (TEXT \"-\" reads standard "
    "input)\n"
    "  pause fifteenMinutes|oneHour|indefinitely\n"
    "  resume\n"
    "  clear fiveMinutes|fifteenMinutes|sixtyMinutes\n"
    "  --list                      list the phrases and titles of the shortcuts\n");

} // namespace pellora::automationTexts
