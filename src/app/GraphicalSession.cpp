#include "app/GraphicalSession.h"

namespace pellora {

namespace {

// The value of the toolkit's option (written "-name value", "--name value" or "--name=value"),
// empty when it is not given.
QString toolkitOption(const QStringList &arguments, QStringView name)
{
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        QStringView argument = arguments.at(index);
        if (argument.startsWith(u"--"))
            argument = argument.mid(1);
        if (!argument.startsWith(u'-') || !argument.mid(1).startsWith(name))
            continue;
        const QStringView rest = argument.mid(1 + name.size());
        if (rest.isEmpty() && index + 1 < arguments.size())
            return arguments.at(index + 1);
        if (rest.startsWith(u'='))
            return rest.mid(1).toString();
    }
    return {};
}

} // namespace

bool hasGraphicalSession(const QStringList &launchArguments,
                         const QProcessEnvironment &environment)
{
    QString platform = toolkitOption(launchArguments, u"platform");
    if (platform.isEmpty())
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // The first of a list ("xcb;offscreen") is the one the toolkit tries; its options follow a
    // colon.
    const QString chosen = platform.section(u';', 0, 0).section(u':', 0, 0).trimmed();
    if (!chosen.isEmpty() && chosen != QStringLiteral("xcb"))
        return true;
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !toolkitOption(launchArguments, u"display").isEmpty();
}

} // namespace pellora
