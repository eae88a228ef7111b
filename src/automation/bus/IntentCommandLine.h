#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <variant>

class QTextStream;

namespace pellora {

// `pellora --intent ACTION [ARGUMENTS]`: calls the running Pellora's automation service on the
// session bus and prints the result (text, or one line per item) with status 0, or the
// failure's text on standard error with a non-zero status. Starts no graphical interface.
class IntentCommandLine {
public:
    static inline const QString option = QStringLiteral("--intent");
    static inline const QString listOption = QStringLiteral("--list");

    enum ExitStatus { succeeded = 0, failed = 1, misused = 2 };

    // One call of the service, as the words after "--intent" ask for it.
    struct Call {
        enum class Output { nothing, text, entities };
        QString method;
        QVariantList arguments;
        Output output = Output::nothing;
        // The text argument (the first) is to be read from standard input.
        bool readsStandardInput = false;
    };
    // The words ask for the list of shortcut phrases.
    struct ListShortcuts {};
    // The words are not understood: the reason.
    struct Misuse {
        QString message;
    };
    using Request = std::variant<Call, ListShortcuts, Misuse>;

    // Whether the program was started as this client: its first argument is "--intent".
    static bool isRequested(int argc, char **argv);
    // Runs the client to its end (it makes its own non-graphical application object).
    static int run(int argc, char **argv);

    // The request the words after "--intent" make.
    static Request parse(const QStringList &words);
    // The shortcut phrases, titles and command lines, one line each.
    static QString shortcutList();
    // Sends the call on the session bus and prints its result or failure.
    static int perform(Call call, QTextStream &out, QTextStream &err);
};

} // namespace pellora
