#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellora {

// One published phrase for an action: the text before the application's name, the name, the
// text after it.
struct AppShortcut {
    // The action's title, as its intent gives it (GetLatestClipIntent::title() ...).
    std::string actionTitle;
    std::string phraseBeforeName;
    std::string phraseAfterName;
    std::string shortTitle;
    // A symbol name of the icon theme's kind.
    std::string symbol;
    // The command line that runs the action ("latest", "search QUERY" ...).
    std::string commandLine;

    std::string phrase(std::string_view applicationName) const;

    friend bool operator==(const AppShortcut &, const AppShortcut &) = default;
};

// The shortcuts offered for four of the actions: latest, search, pause, resume.
class PelloraShortcutsProvider {
public:
    static std::vector<AppShortcut> appShortcuts();
};

} // namespace pellora
