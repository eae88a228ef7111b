#include "platform/workspace/DesktopEntry.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora {

namespace {

constexpr qint64 maximumDesktopEntryBytes = 64 * 1024;

// The escapes of the Desktop Entry rules for string values: \s \n \t \r \\.
QString unescaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result.append(u' ');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'r':
            result.append(u'\r');
            break;
        default:
            result.append(next);
            break;
        }
    }
    return result;
}

// Untrusted text made fit to show: control characters dropped, length bounded.
QString displayable(const QString &value)
{
    QString result;
    result.reserve(std::min(value.size(), DesktopEntry::maximumValueLength));
    for (const QChar c : value) {
        if (result.size() == DesktopEntry::maximumValueLength)
            break;
        if (c.category() != QChar::Other_Control)
            result.append(c);
    }
    return result;
}

bool isTrue(const QString &value)
{
    return value == QLatin1String("true");
}

// The whole of a small regular file. Opened without blocking, so a FIFO planted where a
// desktop entry is expected cannot hang the reader; checked on the open file itself, so a
// file swapped after a check cannot slip through.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maximumBytes)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= maximumBytes) {
        QByteArray bytes(maximumBytes + 1, Qt::Uninitialized);
        qsizetype used = 0;
        bool failed = false;
        while (used < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + used, bytes.size() - used);
            if (count < 0 && errno == EINTR)
                continue;
            failed = count < 0;
            if (count <= 0)
                break;
            used += count;
        }
        if (!failed && used <= maximumBytes) {
            bytes.truncate(used);
            contents = std::move(bytes);
        }
    }
    ::close(descriptor);
    return contents;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    const std::optional<QByteArray> contents = readSmallRegularFile(path, maximumDesktopEntryBytes);
    if (!contents)
        return std::nullopt;
    return parse(*contents);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &contents,
                                                const QString &localeName)
{
    // Name[de_CH] before Name[de]; a locale name may also carry an encoding or modifier.
    const QString language = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    const QString fullKey = QStringLiteral("Name[%1]").arg(language);
    const QString languageKey = QStringLiteral("Name[%1]").arg(language.section(u'_', 0, 0));
    QString fullName;
    QString languageName;

    std::optional<DesktopEntry> entry;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            if (inMainGroup && !entry)
                entry = DesktopEntry{};
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescaped(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Name"))
            entry->name = displayable(value);
        else if (key == QLatin1String("Icon"))
            entry->icon = displayable(value);
        else if (key == QLatin1String("StartupWMClass"))
            entry->startupWmClass = displayable(value);
        else if (key == QLatin1String("Hidden"))
            entry->hidden = isTrue(value);
        else if (key == QLatin1String("NoDisplay"))
            entry->noDisplay = isTrue(value);
        else if (!language.isEmpty() && key == fullKey)
            fullName = displayable(value);
        else if (!language.isEmpty() && key == languageKey)
            languageName = displayable(value);
    }
    if (entry) {
        entry->localizedName = !fullName.isEmpty()       ? fullName
                               : !languageName.isEmpty() ? languageName
                                                         : entry->name;
    }
    return entry;
}

} // namespace pellora
