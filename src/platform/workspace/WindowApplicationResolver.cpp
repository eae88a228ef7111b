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

// A suite of applications whose windows may all carry the suite's names (LibreOffice's
// "soffice" / "org.libreoffice"), each part with desktop entries of its own.
struct Suite {
    // Application ids, window classes and instances of the suite's shared windows.
    QStringList sharedNames;
    // A window class naming a part: this prefix and the part's key ("libreoffice-writer").
    QString partClassPrefix;
    // A title naming a part ends with this followed by the part's word ("LibreOffice Writer").
    QString titleMark;
    struct Part {
        QString titleWord;
        QString key;
    };
    QList<Part> parts;
    // The part's desktop-file ids, "%1" standing for its key: packages, then Flatpak.
    QStringList partEntries;
    // The suite's own entry, for windows that show no part (its start centre).
    QStringList suiteEntries;
};

const QList<Suite> &suites()
{
    static const QList<Suite> table{
        {{QStringLiteral("soffice"), QStringLiteral("libreoffice"),
          QStringLiteral("org.libreoffice"), QStringLiteral("org.libreoffice.LibreOffice")},
         QStringLiteral("libreoffice-"),
         QStringLiteral("LibreOffice "),
         {{QStringLiteral("Writer"), QStringLiteral("writer")},
          {QStringLiteral("Calc"), QStringLiteral("calc")},
          {QStringLiteral("Impress"), QStringLiteral("impress")},
          {QStringLiteral("Draw"), QStringLiteral("draw")},
          {QStringLiteral("Base"), QStringLiteral("base")},
          {QStringLiteral("Math"), QStringLiteral("math")}},
         {QStringLiteral("libreoffice-%1"), QStringLiteral("org.libreoffice.LibreOffice.%1")},
         {QStringLiteral("libreoffice-startcenter"), QStringLiteral("org.libreoffice.LibreOffice"),
          QStringLiteral("libreoffice")}},
    };
    return table;
}

const Suite *suiteOf(const WindowNames &names)
{
    for (const Suite &suite : suites()) {
        for (const QString &name : {names.gtkId, names.windowClass, names.instance}) {
            if (suite.sharedNames.contains(name, Qt::CaseInsensitive) ||
                name.startsWith(suite.partClassPrefix, Qt::CaseInsensitive))
                return &suite;
        }
    }
    return nullptr;
}

// The part a suite's window shows: named by its class, else by the end of its title.
std::optional<QString> suitePartKey(const Suite &suite, const WindowNames &names,
                                    const QString &title)
{
    for (const QString &name : {names.windowClass, names.instance}) {
        if (name.startsWith(suite.partClassPrefix, Qt::CaseInsensitive))
            return name.mid(suite.partClassPrefix.size()).toLower();
    }
    for (const Suite::Part &part : suite.parts) {
        if (title.trimmed().endsWith(suite.titleMark + part.titleWord))
            return part.key;
    }
    return std::nullopt;
}

// The desktop entry of the part the suite's window shows, else the suite's own entry.
std::optional<InstalledApplication> findSuiteEntry(InstalledApplications &installed,
                                                   const Suite &suite, const WindowNames &names,
                                                   const QString &title)
{
    if (const std::optional<QString> key = suitePartKey(suite, names, title)) {
        if (std::optional<InstalledApplication> found =
                installed.withStartupWmClass(suite.partClassPrefix + *key))
            return found;
        for (const QString &pattern : suite.partEntries) {
            if (std::optional<InstalledApplication> found =
                    installed.withDesktopFileId(pattern.arg(*key)))
                return found;
        }
    }
    for (const QString &id : suite.suiteEntries) {
        if (std::optional<InstalledApplication> found = installed.withDesktopFileId(id))
            return found;
    }
    return std::nullopt;
}

// The installed entry the window names: a suite's part, else its application id, then its
// window class against StartupWMClass, then its class or instance as a desktop-file id.
std::optional<InstalledApplication> findEntry(InstalledApplications &installed,
                                              const WindowNames &names, const QString &title)
{
    const QString &gtkId = names.gtkId;
    const QString &kdeId = names.kdeId;
    const QString &windowClass = names.windowClass;
    const QString &instance = names.instance;
    const Suite *suite = suiteOf(names);
    auto lookUp = [&]() -> std::optional<InstalledApplication> {
        if (suite)
            if (std::optional<InstalledApplication> found =
                    findSuiteEntry(installed, *suite, names, title))
                return found;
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

bool isSuiteWindow(const WindowIdentity &identity)
{
    return suiteOf(WindowNames(identity)) != nullptr;
}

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
    } else if (std::optional<InstalledApplication> entry =
                   findEntry(m_installed, names, identity.title)) {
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
