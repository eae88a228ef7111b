#include "model/ExcludedApplication.h"

#include "platform/workspace/ApplicationAliases.h"
#include "platform/workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <algorithm>

namespace pellora {

namespace {

ExcludedApplication builtIn(const char *name, const char *bundleIdentifier)
{
    return ExcludedApplication{QString::fromUtf8(bundleIdentifier), QString::fromUtf8(name),
                               std::nullopt, true};
}

// The application location a stored path names, when it still is one: the path made absolute
// and clean ("." and ".." resolved), ending in ".desktop" in any letter case, and existing.
std::optional<QString> chosenApplicationLocation(const QString &storedPath)
{
    const QString path = QDir::cleanPath(QFileInfo(storedPath).absoluteFilePath());
    const QFileInfo info(path);
    if (info.suffix().toLower() != QLatin1String("desktop") || !info.exists())
        return std::nullopt;
    return path;
}

} // namespace

const QList<ExcludedApplication> &ExcludedApplication::builtInExclusions()
{
    // The password managers that have a Linux desktop application, and the desktops' own
    // keepers of secrets. Other names they go by are matched through ApplicationAliases.
    static const QList<ExcludedApplication> list{
        builtIn("1Password", "1password"),
        builtIn("Bitwarden", "bitwarden"),
        builtIn("Enpass", "enpass"),
        builtIn("KeePassXC", "org.keepassxc.KeePassXC"),
        builtIn("KeePass 2", "keepass2"),
        builtIn("Proton Pass", "proton-pass"),
        builtIn("Secrets", "org.gnome.World.Secrets"),
        builtIn("Passwords and Keys", "org.gnome.seahorse.Application"),
        builtIn("KWalletManager", "org.kde.kwalletmanager5"),
    };
    return list;
}

QList<ExcludedApplication>
ExcludedApplication::withCurrentBuiltIns(const QList<ExcludedApplication> &stored)
{
    const QList<ExcludedApplication> &builtIns = builtInExclusions();
    const auto builtInNamed = [&](const QString &identifier) -> const ExcludedApplication * {
        for (const ExcludedApplication &application : builtIns) {
            if (application.bundleIdentifier == identifier)
                return &application;
        }
        return nullptr;
    };
    QList<ExcludedApplication> carried;
    const auto contains = [&](const QString &identifier) {
        return std::any_of(carried.cbegin(), carried.cend(), [&](const auto &application) {
            return application.bundleIdentifier == identifier;
        });
    };
    bool storedByEarlierVersion = false;
    for (const ExcludedApplication &application : stored) {
        if (!application.isDefault || builtInNamed(application.bundleIdentifier)) {
            if (!contains(application.bundleIdentifier))
                carried.append(application);
            continue;
        }
        // A built-in entry of an earlier list: its current entry, if the application has one
        // on Linux (the others cannot run here).
        storedByEarlierVersion = true;
        const std::optional<QString> current =
            ApplicationAliases::builtInIdentifier(application.bundleIdentifier);
        if (current && builtInNamed(*current) && !contains(*current))
            carried.append(*builtInNamed(*current));
    }
    // The keepers of secrets that earlier lists did not name protect upgraded lists too.
    if (storedByEarlierVersion) {
        for (const ExcludedApplication &application : builtIns) {
            if (!contains(application.bundleIdentifier))
                carried.append(application);
        }
    }
    return carried;
}

std::optional<QIcon> ExcludedApplication::resolvedApplicationIcon(const Workspace &workspace) const
{
    const std::optional<QString> location = applicationURLPath
                                                ? chosenApplicationLocation(*applicationURLPath)
                                                : workspace.applicationPath(bundleIdentifier);
    if (!location)
        return std::nullopt;
    return workspace.iconForFile(*location);
}

json::Value ExcludedApplication::toJson() const
{
    json::Value object = json::Value::object();
    object["bundleIdentifier"] = json::stringValue(bundleIdentifier);
    object["name"] = json::stringValue(name);
    if (applicationURLPath)
        object["applicationURLPath"] = json::stringValue(*applicationURLPath);
    object["isDefault"] = isDefault;
    return object;
}

ExcludedApplication ExcludedApplication::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    ExcludedApplication application;
    application.bundleIdentifier = reader.string("bundleIdentifier");
    application.name = reader.string("name");
    application.applicationURLPath = reader.optionalString("applicationURLPath");
    application.isDefault = reader.boolean("isDefault");
    return application;
}

json::Value ExcludedApplication::listToJson(const QList<ExcludedApplication> &applications)
{
    json::Value array = json::Value::array();
    for (const ExcludedApplication &application : applications)
        array.push_back(application.toJson());
    return array;
}

QList<ExcludedApplication> ExcludedApplication::listFromJson(const json::Value &value)
{
    return json::listFromValue(value, &ExcludedApplication::fromJson);
}

std::size_t qHash(const ExcludedApplication &application, std::size_t seed) noexcept
{
    return qHashMulti(seed, application.bundleIdentifier, application.name,
                      application.applicationURLPath.has_value(),
                      application.applicationURLPath.value_or(QString()), application.isDefault);
}

} // namespace pellora
