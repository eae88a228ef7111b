#include "platform/workspace/DesktopEntry.h"

#include <QFile>
#include <QList>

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

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray contents = file.read(maximumDesktopEntryBytes + 1);
    if (contents.size() > maximumDesktopEntryBytes)
        return std::nullopt;
    return parse(contents);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &contents)
{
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
            entry->name = value;
        else if (key == QLatin1String("Icon"))
            entry->icon = value;
    }
    return entry;
}

} // namespace pellora
