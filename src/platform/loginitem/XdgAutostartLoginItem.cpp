#include "platform/loginitem/XdgAutostartLoginItem.h"

#include "platform/filesystem/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace pellora {

namespace {

// Every real desktop entry is far smaller; a larger file is not ours.
constexpr std::int64_t maximumEntryBytes = 64 * 1024;

// Characters that make the Desktop Entry rules require an argument to be quoted.
bool needsQuoting(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// One argument by the quoting rule: inside double quotes, '"', '`', '$' and '\' take a
// backslash.
QString quotedArgument(const QString &argument)
{
    if (!needsQuoting(argument))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.append(u'"');
    return quoted;
}

// The escapes of string values, applied to the whole Exec value after the quoting rule (so a
// backslash of the quoting becomes "\\"); '%' doubles so no launcher reads a field code.
QString escapedStringValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped.append(QStringLiteral("\\\\"));
            break;
        case '\n':
            escaped.append(QStringLiteral("\\n"));
            break;
        case '\t':
            escaped.append(QStringLiteral("\\t"));
            break;
        case '\r':
            escaped.append(QStringLiteral("\\r"));
            break;
        case '%':
            escaped.append(QStringLiteral("%%"));
            break;
        default:
            escaped.append(c);
            break;
        }
    }
    return escaped;
}

// The trimmed lines of the [Desktop Entry] group.
QList<QByteArray> mainGroupLines(const QByteArray &contents)
{
    QList<QByteArray> lines;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup)
            lines.append(line);
    }
    return lines;
}

bool isSwitchedOff(const QByteArray &contents)
{
    for (const QByteArray &line : mainGroupLines(contents)) {
        const QByteArray compact = QByteArray(line).replace(' ', QByteArray());
        if (compact == "Hidden=true" || compact == "X-GNOME-Autostart-enabled=false")
            return true;
    }
    return false;
}

QByteArray execLine(const QByteArray &contents)
{
    for (const QByteArray &line : mainGroupLines(contents)) {
        if (line.startsWith("Exec="))
            return line;
    }
    return {};
}

} // namespace

QString desktopEntryExecValue(const QStringList &arguments)
{
    QStringList quoted;
    // GLib's launchers (GNOME's session among them) look for the program before they turn
    // "%%" back into "%", and drop an entry whose program they cannot find: a program path
    // with "%" is therefore started through env, which they always find.
    if (!arguments.isEmpty() && arguments.first().contains(u'%'))
        quoted.append(QStringLiteral("/usr/bin/env"));
    for (const QString &argument : arguments)
        quoted.append(quotedArgument(argument));
    return escapedStringValue(quoted.join(u' '));
}

QString XdgAutostartLoginItem::defaultAutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

XdgAutostartLoginItem::XdgAutostartLoginItem(FileSystem &fileSystem, QString executablePath,
                                             QString autostartFolder)
    : m_fileSystem(fileSystem)
    , m_executablePath(std::move(executablePath))
    , m_autostartFolder(std::move(autostartFolder))
{
}

QString XdgAutostartLoginItem::filePath() const
{
    return m_autostartFolder + u'/' + QLatin1String(fileName);
}

QString programToStartAtLogin(const QString &runningProgram, const QString &installedProgram)
{
    const QFileInfo installed(installedProgram);
    if (installedProgram.isEmpty() || !installed.isFile() || !installed.isExecutable())
        return runningProgram;
    return installed.absoluteFilePath();
}

QByteArray XdgAutostartLoginItem::entryContents() const
{
    QByteArray contents;
    contents += "[Desktop Entry]\n";
    contents += "Type=Application\n";
    contents += "Name=Pellora\n";
    contents += "Comment=Keyboard-first clipboard history\n";
    contents += "Exec=" + desktopEntryExecValue({m_executablePath}).toUtf8() + '\n';
    contents += "Terminal=false\n";
    contents += "X-GNOME-Autostart-enabled=true\n";
    return contents;
}

LoginItemStatus XdgAutostartLoginItem::status() const
{
    QByteArray contents;
    try {
        contents = m_fileSystem.readFile(filePath(), maximumEntryBytes);
    } catch (const FileSystemError &) {
        return LoginItemStatus::notRegistered;
    }
    if (isSwitchedOff(contents) || execLine(contents) != execLine(entryContents()))
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

void XdgAutostartLoginItem::registerItem()
{
    try {
        m_fileSystem.createFolder(m_autostartFolder);
        m_fileSystem.writeFileAtomically(filePath(), entryContents());
    } catch (const FileSystemError &error) {
        throw LoginItemError(LoginItemError::Case::registrationFailed, error.errorDescription());
    }
}

void XdgAutostartLoginItem::unregisterItem()
{
    try {
        m_fileSystem.removeItem(filePath());
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ENOENT)
            return;
        throw LoginItemError(LoginItemError::Case::unregistrationFailed, error.errorDescription());
    }
}

} // namespace pellora
