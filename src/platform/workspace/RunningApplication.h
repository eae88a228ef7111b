#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// One application with a window on the desktop, as seen at the moment it was looked up.
// A value: it does not follow the application afterwards; ask RunningApplications whether
// it is still running or in front.
struct RunningApplication {
    // The desktop-file id of the application's desktop entry ("org.keepassxc.KeePassXC").
    // Without a matching entry: the window's GTK application id, else its window class.
    // Pellora's own windows carry Pellora's identifier. Empty when the window names nothing.
    QString bundleIdentifier;
    // Every Linux name the application goes by: desktop-file id, GTK application id, window
    // class and instance name, without repeats. What exclusion lists are matched against.
    QStringList linuxNames;
    // The desktop entry's (localized) Name; else the window class. May be empty.
    QString localizedName;
    // The application's location: the path of its .desktop file; empty when none matched.
    QString applicationPath;
    // _NET_WM_PID of the window; 0 when the window does not say.
    qint64 processIdentifier = 0;
    // The application's top-level window (an X window id); 0 when there is none.
    quint64 window = 0;

    // The identifier to match exclusion lists against: the built-in identifier when one of
    // the Linux names is a known password manager's (ApplicationAliases), else the bundle
    // identifier; none when the application has no name at all.
    std::optional<QString> exclusionIdentifier() const;
    // Whether identifier names this application: the bundle identifier, one of its Linux
    // names (a ".desktop" ending and letter case aside) or its built-in alias.
    bool isNamedBy(const QString &identifier) const;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

} // namespace pellora

Q_DECLARE_METATYPE(pellora::RunningApplication)
