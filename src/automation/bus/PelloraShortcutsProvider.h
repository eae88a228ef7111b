#pragma once

#include <QList>
#include <QString>

namespace pellora {

// One published phrase for an action: the text before the application's name, the name, the
// text after it.
struct AppShortcut {
    // The action's title, as its intent gives it (GetLatestClipIntent::title() ...).
    QString actionTitle;
    QString phraseBeforeName;
    QString phraseAfterName;
    QString shortTitle;
    // A symbol name of the icon theme's kind.
    QString symbol;
    // The command line that runs the action ("latest", "search QUERY" ...).
    QString commandLine;

    QString phrase(const QString &applicationName) const;

    friend bool operator==(const AppShortcut &, const AppShortcut &) = default;
};

// The shortcuts offered for four of the actions: latest, search, pause, resume.
class PelloraShortcutsProvider {
public:
    static QList<AppShortcut> appShortcuts();
};

} // namespace pellora
