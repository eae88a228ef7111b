#include "app/command/ProgramCommandLine.h"

#include "automation/client/IntentCommandLine.h"

#include <cstdio>
#include <cstring>

// PELLORA_VERSION comes from the build (src/app/command/CMakeLists.txt).

namespace pellora {

std::string withArguments(std::string_view text, std::initializer_list<std::string_view> values)
{
    std::string filled;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const std::size_t number = index + 1 < text.size() && text[index] == '%'
                                       ? std::size_t(text[index + 1] - '1')
                                       : values.size();
        if (number < values.size()) {
            filled += *(values.begin() + number);
            ++index;
        } else {
            filled += text[index];
        }
    }
    return filled;
}

std::optional<std::string> programInformationRequested(int argc, char **argv)
{
    // Only as the first argument, as "--intent" is read: later words belong to other options.
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h")
        return std::string(programCommandLineTexts::usage);
    if (first == "--version")
        return withArguments(programCommandLineTexts::version, {PELLORA_VERSION});
    return std::nullopt;
}

std::string refusalOfArgument(std::string_view argument)
{
    return withArguments(argument.starts_with('-') ? programCommandLineTexts::unknownOption
                                                   : programCommandLineTexts::unexpectedArgument,
                         {argument});
}

std::optional<int> runWithoutInterface(int argc, char **argv, void (*beforeRunning)())
{
    const std::optional<std::string> information = programInformationRequested(argc, argv);
    // The automation client talks to the running copy and starts no interface of its own.
    const bool automation = !information && IntentCommandLine::isRequested(argc, argv);
    if (!information && !automation)
        return std::nullopt;
    if (beforeRunning)
        beforeRunning();
    if (automation)
        return IntentCommandLine::run(argc, argv);
    std::fputs(information->c_str(), stdout);
    return 0;
}

} // namespace pellora
