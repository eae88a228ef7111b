#include "app/ToolkitOptions.h"

#include <array>

namespace pellora {

namespace {

// The application object's, the window system's and the widget style's options, as Qt 6
// documents them for QGuiApplication and QApplication.
constexpr std::array optionsWithAValue = {
    "-platform",        "-platformpluginpath",
    "-platformtheme",   "-plugin",
    "-qwindowgeometry", "-qwindowtitle",
    "-qwindowicon",     "-geometry",
    "-title",           "-icon",
    "-session",         "-style",
    "-stylesheet",      "-qmljsdebugger",
    "-display",         "-name",
    "-visual",
};
constexpr std::array optionsAlone = {
    "-reverse", "-testability", "-widgetcount", "-qdevel", "-qdebug", "-nograb", "-dograb",
};
// Those that may carry their value after an equals sign instead.
constexpr std::array optionsWithAnEqualsSign = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool isOneOf(const QString &option, const std::array<const char *, N> &options)
{
    for (const char *known : options) {
        if (option == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList left = arguments.mid(0, 1);
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments[index];
        // Two dashes read as one, as the toolkit reads them.
        const QString option = argument.startsWith(u"--") ? argument.mid(1) : argument;
        bool withEqualsSign = false;
        for (const char *known : optionsWithAnEqualsSign)
            withEqualsSign = withEqualsSign || option.startsWith(QLatin1String(known));
        if (withEqualsSign || isOneOf(option, optionsAlone))
            continue;
        if (isOneOf(option, optionsWithAValue)) {
            ++index;
            continue;
        }
        left << argument;
    }
    return left;
}

QStringList launchArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

} // namespace pellora
