#include "platform/workspace/WindowApplicationResolver.h"

#include "platform/workspace/DesktopFileId.h"

namespace pellora {

namespace {

// Longer names are not names: a hostile window could make every look-up costly.
constexpr qsizetype maximumNameLength = 255;

QString usableName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.size() > maximumNameLength || trimmed.contains(u'/'))
        return {};
    return trimmed;
}

// The identity's names fit for look-ups.
struct WindowNames {
    explicit WindowNames(const WindowIdentity &identity)
        : gtkId(DesktopFileId::withoutSuffix(usableName(identity.gtkApplicationId)))
        , kdeId(DesktopFileId::withoutSuffix(usableName(identity.kdeDesktopFile)))
        , windowClass(usableName(identity.windowClass))
        , instance(usableName(identity.windowInstance))
    {
    }

    QString gtkId;
    QString kdeId;
    QString windowClass;
    QString instance;
};

void appendOnce(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name))
        names.append(name);
}

// The installed entry the window names: its application id, then its window class against
// StartupWMClass, then its class or instance as a desktop-file id.
std::optional<InstalledApplication> findEntry(InstalledApplications &installed,
                                              const WindowNames &names)
{
    const QString &gtkId = names.gtkId;
    const QString &kdeId = names.kdeId;
    const QString &windowClass = names.windowClass;
    const QString &instance = names.instance;
    auto lookUp = [&]() -> std::optional<InstalledApplication> {
        for (const QString &id : {gtkId, kdeId}) {
            if (!id.isEmpty())
                if (std::optional<InstalledApplication> found = installed.withDesktopFileId(id))
                    return found;
        }
        for (const QString &name : {windowClass, instance}) {
            if (std::optional<InstalledApplication> found = installed.withStartupWmClass(name))
                return found;
        }
        for (const QString &name : {windowClass, instance}) {
            if (!name.isEmpty())
                if (std::optional<InstalledApplication> found = installed.withDesktopFileId(name))
                    return found;
        }
        return std::nullopt;
    };
    if (std::optional<InstalledApplication> found = lookUp())
        return found;
    // An application installed since the entries were read: look once more when the folders
    // changed.
    if (installed.refreshIfChanged())
        return lookUp();
    return std::nullopt;
}

} // namespace

WindowApplicationResolver::WindowApplicationResolver(InstalledApplications &installed,
                                                     RunningApplication current)
    : m_installed(installed)
    , m_current(std::move(current))
{
}

RunningApplication WindowApplicationResolver::resolve(const WindowIdentity &identity)
{
    const WindowNames names(identity);
    const QString &gtkId = names.gtkId;
    const QString &kdeId = names.kdeId;
    const QString &windowClass = names.windowClass;
    const QString &instance = names.instance;

    RunningApplication application;
    application.window = identity.window;
    application.processIdentifier = identity.processIdentifier;

    const bool isCurrentProcess = m_current.processIdentifier != 0 &&
                                  identity.processIdentifier == m_current.processIdentifier;
    if (isCurrentProcess) {
        application.bundleIdentifier = m_current.bundleIdentifier;
        application.localizedName = m_current.localizedName;
        application.applicationPath = m_current.applicationPath;
        appendOnce(application.linuxNames, m_current.bundleIdentifier);
    } else if (std::optional<InstalledApplication> entry = findEntry(m_installed, names)) {
        application.bundleIdentifier = entry->desktopFileId;
        application.localizedName = entry->entry.localizedName;
        application.applicationPath = entry->path;
        appendOnce(application.linuxNames, entry->desktopFileId);
    } else {
        application.bundleIdentifier = !gtkId.isEmpty()         ? gtkId
                                       : !kdeId.isEmpty()       ? kdeId
                                       : !windowClass.isEmpty() ? windowClass
                                                                : instance;
        application.localizedName = !windowClass.isEmpty() ? windowClass : instance;
    }
    for (const QString &name : {gtkId, kdeId, windowClass, instance})
        appendOnce(application.linuxNames, name);
    return application;
}

} // namespace pellora
