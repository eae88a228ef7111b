#pragma once

#include <string_view>

// The texts of automation that the command-line client prints, among them the titles of the
// actions its shortcuts name; the service's own texts take these from here.
namespace pellora::automationClientTexts {

inline constexpr std::string_view getLatestClipTitle = "Get Latest Clipboard Item";
inline constexpr std::string_view searchClipboardHistoryTitle = "Search Clipboard History";
inline constexpr std::string_view pauseMonitoringTitle = "Pause Pellora Monitoring";
inline constexpr std::string_view resumeMonitoringTitle = "Resume Pellora Monitoring";

// The application's name where a phrase names it.
inline constexpr std::string_view applicationName = "Pellora";

// A call while Pellora does not run, whose start by the session bus failed: the bus's reason
// follows the first.
inline constexpr std::string_view startFailed = "Pellora could not be started: ";
inline constexpr std::string_view needsGraphicalSession =
    "Pellora needs a graphical session, and the session bus that was to start it knows no "
    "display (DISPLAY). Start Pellora in your desktop session, or give the bus the session's "
    "display with dbus-update-activation-environment DISPLAY XAUTHORITY.";
// How the application and the command say that a program of another user holds the service's
// name on a bus that admits other users.
inline constexpr std::string_view nameHeldByAnotherUser =
    "Another user's program holds Pellora's name on the session bus";
// The command's end of that sentence, after the holder's user ID in brackets: it sends such a
// program nothing, and prints none of its answers.
inline constexpr std::string_view onlyOwnPelloraCalled =
    ": pellora --intent works only with your own Pellora.";

// The command line.
inline constexpr std::string_view pinnedColumn = "pinned";
inline constexpr std::string_view usage =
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
    "  --list                      list the phrases and titles of the shortcuts\n";

} // namespace pellora::automationClientTexts
