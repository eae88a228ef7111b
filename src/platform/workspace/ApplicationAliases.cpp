#include "platform/workspace/ApplicationAliases.h"

#include <QList>

namespace pellora {

namespace {

struct Alias {
    // The desktop-file id the built-in exclusion list holds for the application.
    QString builtInIdentifier;
    // Further desktop-file ids, most common first: distribution packages, Flatpak, Snap.
    QStringList desktopFileIds;
    // Window classes and application ids that are not also desktop-file ids, and the
    // identifiers that exclusion lists stored by earlier versions hold for the application.
    QStringList otherNames;
};

// The keepers of secrets of the built-in exclusion list, by their Linux names.
const QList<Alias> &aliases()
{
    static const QList<Alias> table{
        {QStringLiteral("1password"),
         {},
         {QStringLiteral("com.1password.1password"), QStringLiteral("com.agilebits.onepassword7")}},
        {QStringLiteral("bitwarden"),
         {QStringLiteral("com.bitwarden.desktop"), QStringLiteral("bitwarden_bitwarden")},
         {}},
        {QStringLiteral("enpass"), {}, {QStringLiteral("in.sinew.Enpass-Desktop")}},
        {QStringLiteral("org.keepassxc.KeePassXC"),
         {QStringLiteral("keepassxc"), QStringLiteral("keepassxc_keepassxc")},
         {}},
        {QStringLiteral("keepass2"), {}, {QStringLiteral("KeePass")}},
        {QStringLiteral("proton-pass"),
         {QStringLiteral("me.proton.Pass")},
         {QStringLiteral("Proton Pass")}},
        {QStringLiteral("org.gnome.World.Secrets"),
         {QStringLiteral("org.gnome.PasswordSafe"), QStringLiteral("gnome-passwordsafe")},
         {QStringLiteral("secrets"), QStringLiteral("com.outercorner.Secrets")}},
        {QStringLiteral("org.gnome.seahorse.Application"),
         {QStringLiteral("seahorse")},
         {QStringLiteral("com.apple.Passwords"), QStringLiteral("com.apple.keychainaccess")}},
        {QStringLiteral("org.kde.kwalletmanager5"),
         {QStringLiteral("kwalletmanager5"), QStringLiteral("org.kde.kwalletmanager")},
         {QStringLiteral("kwalletmanager")}},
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
    // As given first: an id may itself end in ".desktop" (Bitwarden's "com.bitwarden.desktop").
    const QString given = linuxName.trimmed();
    for (const QString &name : {given, withoutDesktopSuffix(given)}) {
        if (name.isEmpty())
            continue;
        for (const Alias &alias : aliases()) {
            if (alias.builtInIdentifier.compare(name, Qt::CaseInsensitive) == 0 ||
                alias.desktopFileIds.contains(name, Qt::CaseInsensitive) ||
                alias.otherNames.contains(name, Qt::CaseInsensitive))
                return alias.builtInIdentifier;
        }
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
        if (alias.builtInIdentifier.compare(builtInIdentifier, Qt::CaseInsensitive) == 0 ||
            alias.otherNames.contains(builtInIdentifier, Qt::CaseInsensitive))
            return QStringList{alias.builtInIdentifier} + alias.desktopFileIds;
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
