#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// The keepers of secrets of the built-in exclusion list go by several Linux names: desktop-file
// ids of their packages, application ids, window classes. This table maps those names, and the
// identifiers lists stored by earlier versions hold, to the desktop-file id the built-in list
// holds, so an exclusion matches the application however it is installed or was stored.
namespace ApplicationAliases {

// The built-in identifier for a Linux desktop-file id (with or without ".desktop"),
// application id or window class; compared without regard to letter case. None for names of
// other applications.
std::optional<QString> builtInIdentifier(const QString &linuxName);

// Whether two identifiers name the same application: equal texts, or two names the table
// knows for one application (an exclusion the user added as "keepassxc" and a copy
// attributed to "org.keepassxc.KeePassXC"). Other names compare exactly.
bool sameApplication(const QString &identifier, const QString &otherIdentifier);

// The desktop-file ids (without ".desktop") under which the application with this built-in
// identifier (or an identifier stored by earlier versions) is installed, most common first;
// empty for other identifiers.
QStringList desktopFileIds(const QString &builtInIdentifier);

// The identifier to match against exclusion lists for an application known by these Linux
// names (desktop-file id, application id, window class, in any order): the built-in
// identifier when one of them has an alias, else the first non-empty name.
std::optional<QString> bundleIdentifierFor(const QStringList &linuxNames);

} // namespace ApplicationAliases

} // namespace pellora
