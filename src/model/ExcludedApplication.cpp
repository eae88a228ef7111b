#include "model/ExcludedApplication.h"

#include "platform/workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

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
    static const QList<ExcludedApplication> list{
        builtIn("Passwords", "com.apple.Passwords"),
        builtIn("Keychain Access", "com.apple.keychainaccess"),
        builtIn("1Password", "com.1password.1password"),
        builtIn("1Password 7", "com.agilebits.onepassword7"),
        builtIn("Bitwarden", "com.bitwarden.desktop"),
        builtIn("Dashlane", "com.dashlane.Dashlane"),
        builtIn("KeePassXC", "org.keepassxc.keepassxc"),
        builtIn("LastPass", "com.lastpass.LastPass"),
        builtIn("Enpass", "in.sinew.Enpass-Desktop"),
        builtIn("Proton Pass", "me.proton.pass"),
        builtIn("Secrets", "com.outercorner.Secrets"),
    };
    return list;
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
