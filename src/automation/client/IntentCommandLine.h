#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace pellora {

// `pellora --intent ACTION [ARGUMENTS]`: calls the running Pellora's automation service on the
// session bus and prints the result (text, or one line per item) with status 0, or the
// failure's text on standard error with a non-zero status. Starts no graphical interface, and
// needs no toolkit: text is UTF-8 throughout, as the bus carries it.
class IntentCommandLine {
public:
    enum ExitStatus { succeeded = 0, failed = 1, misused = 2 };

    // An argument of a call: a string, or a boolean.
    using Argument = std::variant<std::string, bool>;
    // One call of the service, as the words after "--intent" ask for it.
    struct Call {
        enum class Output { nothing, text, entities };
        std::string method;
        std::vector<Argument> arguments;
        Output output = Output::nothing;
        // The text argument (the first) is to be read from standard input.
        bool readsStandardInput = false;
    };
    // The words ask for the list of shortcut phrases.
    struct ListShortcuts {};
    // The words are not understood: the reason.
    struct Misuse {
        std::string message;
    };
    using Request = std::variant<Call, ListShortcuts, Misuse>;

    // Whether the program was started as this client: its first argument is "--intent".
    static bool isRequested(int argc, char **argv);
    // Runs the client to its end.
    static int run(int argc, char **argv);

    // The request the words after "--intent" make.
    static Request parse(const std::vector<std::string> &words);
    // The shortcut phrases, titles and command lines, one line each.
    static std::string shortcutList();
    // Sends the call on the session bus and prints its result or failure.
    static int perform(Call call, std::FILE *out, std::FILE *err);
};

} // namespace pellora
