#include "platform/workspace/ApplicationAliases.h"

#include <QList>

namespace pellora {

namespace {

struct Alias {
    QString builtInIdentifier;
    // Desktop-file ids, most common first: distribution packages, Flatpak, Snap.
    QStringList desktopFileIds;
    // Window classes and application ids that are not also desktop-file ids.
    QStringList otherNames;
};

// Only the entries of the built-in list that exist as Linux desktop applications. The
// desktop's own keyring managers stand in for the keychain tool of the built-in list.
const QList<Alias> &aliases()
{
    static const QList<Alias> table{
        {QStringLiteral("com.apple.keychainaccess"),
         {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("seahorse"),
          QStringLiteral("org.kde.kwalletmanager5"), QStringLiteral("kwalletmanager5"),
          QStringLiteral("org.kde.kwalletmanager")},
         {QStringLiteral("kwalletmanager")}},
        {QStringLiteral("com.1password.1password"), {QStringLiteral("1password")}, {}},
        {QStringLiteral("com.bitwarden.desktop"),
         {QStringLiteral("bitwarden"), QStringLiteral("com.bitwarden.desktop"),
          QStringLiteral("bitwarden_bitwarden")},
         {}},
        {QStringLiteral("org.keepassxc.keepassxc"),
         {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("keepassxc"),
          QStringLiteral("keepassxc_keepassxc")},
         {}},
        {QStringLiteral("in.sinew.Enpass-Desktop"), {QStringLiteral("enpass")}, {}},
        {QStringLiteral("me.proton.pass"),
         {QStringLiteral("proton-pass"), QStringLiteral("me.proton.Pass")},
         {QStringLiteral("Proton Pass")}},
    };
    return table;
}

QString withoutDesktopSuffix(const QString &name)
{
    static const QString suffix = QStringLiteral(".desktop");
    return name.endsWith(suffix, Qt::CaseInsensitive) ? name.chopped(suffix.size()) : name;
}

} // namespace

std::optional<QString> ApplicationAliases::builtInIdentifier(const QString &linuxName)
{
    const QString name = withoutDesktopSuffix(linuxName.trimmed());
    if (name.isEmpty())
        return std::nullopt;
    for (const Alias &alias : aliases()) {
        if (alias.builtInIdentifier.compare(name, Qt::CaseInsensitive) == 0 ||
            alias.desktopFileIds.contains(name, Qt::CaseInsensitive) ||
            alias.otherNames.contains(name, Qt::CaseInsensitive))
            return alias.builtInIdentifier;
    }
    return std::nullopt;
}

bool ApplicationAliases::sameApplication(const QString &identifier, const QString &otherIdentifier)
{
    if (identifier == otherIdentifier)
        return true;
    const std::optional<QString> known = builtInIdentifier(identifier);
    return known && known == builtInIdentifier(otherIdentifier);
}

QStringList ApplicationAliases::desktopFileIds(const QString &builtInIdentifier)
{
    for (const Alias &alias : aliases()) {
        if (alias.builtInIdentifier == builtInIdentifier)
            return alias.desktopFileIds;
    }
    return {};
}

std::optional<QString> ApplicationAliases::bundleIdentifierFor(const QStringList &linuxNames)
{
    for (const QString &name : linuxNames) {
        if (std::optional<QString> identifier = builtInIdentifier(name))
            return identifier;
    }
    for (const QString &name : linuxNames) {
        if (!name.trimmed().isEmpty())
            return withoutDesktopSuffix(name.trimmed());
    }
    return std::nullopt;
}

} // namespace pellora
