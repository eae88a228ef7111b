#include "automation/bus/IntentCommandLine.h"

#include "automation/bus/AutomationBus.h"
#include "automation/bus/AutomationTexts.h"
#include "automation/bus/PelloraShortcutsProvider.h"
#include "viewmodel/IntentTextLimit.h"
#include "viewmodel/PelloraIntentError.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QScopeGuard>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pellora {

namespace {

// A paste waits for the keystroke to be posted; nothing else takes long.
constexpr int callTimeoutMilliseconds = 60'000;

IntentCommandLine::Misuse misuse(const QString &problem = QString())
{
    return {problem.isEmpty() ? automationTexts::usage
                              : problem + QLatin1Char('\n') + automationTexts::usage};
}

IntentCommandLine::Request createCall(const QStringList &words)
{
    if (words.size() < 2)
        return misuse();
    QString title;
    bool asSnippet = false;
    QString folder;
    QString keyword;
    for (qsizetype index = 2; index < words.size(); ++index) {
        const QString &word = words.at(index);
        if (word == QLatin1String("--snippet")) {
            asSnippet = true;
            continue;
        }
        QString *value = word == QLatin1String("--title")     ? &title
                         : word == QLatin1String("--folder")  ? &folder
                         : word == QLatin1String("--keyword") ? &keyword
                                                              : nullptr;
        if (!value || index + 1 >= words.size())
            return misuse();
        *value = words.at(++index);
    }
    const bool readsStandardInput = words.at(1) == QLatin1String("-");
    return IntentCommandLine::Call{.method = QStringLiteral("CreatePinnedClipboardItem"),
                                   .arguments = {readsStandardInput ? QString() : words.at(1),
                                                 title, asSnippet, folder, keyword},
                                   .output = IntentCommandLine::Call::Output::nothing,
                                   .readsStandardInput = readsStandardInput};
}

// Reads at most one byte more than a request may carry: the service refuses a larger text
// without the rest ever being read.
QString readStandardInput()
{
    const qsizetype limit = maximumIntentTextBytes + 1;
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    // A pipe gives what has arrived so far: read until its end or the limit.
    while (filled < limit) {
        const ssize_t count = ::read(STDIN_FILENO, bytes.data() + filled, size_t(limit - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    return QString::fromUtf8(bytes);
}

// A title may hold tabs and line breaks of its own: one line, its columns kept apart.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

bool isServiceError(const QString &name)
{
    return name.startsWith(automationBus::interfaceName + QStringLiteral(".Error.")) ||
           name == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied") ||
           name == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
}

} // namespace

bool IntentCommandLine::isRequested(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "--intent") == 0;
}

IntentCommandLine::Request IntentCommandLine::parse(const QStringList &words)
{
    if (words.isEmpty())
        return misuse();
    const QString &action = words.first();
    const qsizetype count = words.size();
    if (action == listOption && count == 1)
        return ListShortcuts{};
    if (action == QLatin1String("latest") && count == 1)
        return Call{.method = QStringLiteral("GetLatestClip"),
                    .arguments = {},
                    .output = Call::Output::text};
    if (action == QLatin1String("search") && count == 2) {
        return Call{.method = QStringLiteral("SearchClipboardHistory"),
                    .arguments = {words.at(1)},
                    .output = Call::Output::entities};
    }
    if ((action == QLatin1String("copy") || action == QLatin1String("paste")) && count == 2) {
        return Call{.method = QStringLiteral("CopyOrPasteClipboardItem"),
                    .arguments = {words.at(1), action}};
    }
    if (action == QLatin1String("create"))
        return createCall(words);
    if (action == QLatin1String("pause") && count == 2)
        return Call{.method = QStringLiteral("PausePelloraMonitoring"), .arguments = {words.at(1)}};
    if (action == QLatin1String("resume") && count == 1)
        return Call{.method = QStringLiteral("ResumePelloraMonitoring"), .arguments = {}};
    if (action == QLatin1String("clear") && count == 2) {
        return Call{.method = QStringLiteral("ClearRecentPelloraHistory"),
                    .arguments = {words.at(1)}};
    }
    return misuse();
}

QString IntentCommandLine::shortcutList()
{
    QString list;
    for (const AppShortcut &shortcut : PelloraShortcutsProvider::appShortcuts()) {
        list += shortcut.phrase(automationTexts::applicationName) + QLatin1Char('\t') +
                shortcut.shortTitle + QLatin1Char('\t') + QStringLiteral("pellora --intent ") +
                shortcut.commandLine + QLatin1Char('\n');
    }
    return list;
}

int IntentCommandLine::perform(Call call, QTextStream &out, QTextStream &err)
{
    const QString unavailable =
        PelloraIntentError::description(PelloraIntentError::Case::appUnavailable);
    if (call.readsStandardInput)
        call.arguments[0] = readStandardInput();
    registerAutomationBusTypes();
    // A connection of its own, closed before the application object goes, so that the bus
    // thread never outlives what it uses.
    const QString connectionName = QStringLiteral("pellora-intent-client");
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    const auto closeConnection = qScopeGuard([&] {
        bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName);
    });
    if (!bus.isConnected()) {
        err << unavailable << Qt::endl;
        return failed;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(automationBus::serviceName, automationBus::objectPath,
                                       automationBus::interfaceName, call.method);
    message.setArguments(call.arguments);
    // Only a running Pellora answers: the call never starts one.
    message.setAutoStartService(false);
    const QDBusMessage reply = bus.call(message, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        err << (isServiceError(reply.errorName()) ? reply.errorMessage() : unavailable) << Qt::endl;
        return failed;
    }
    const QVariantList values = reply.arguments();
    switch (call.output) {
    case Call::Output::nothing:
        break;
    case Call::Output::text: {
        // The text, ended by a line break like every line a command prints; a script that
        // reads it with $(...) gets the text as it is.
        out << (values.isEmpty() ? QString() : values.first().toString()) << '\n';
        break;
    }
    case Call::Output::entities: {
        const auto records = values.isEmpty()
                                 ? QList<AutomationEntityRecord>()
                                 : qdbus_cast<QList<AutomationEntityRecord>>(values.first());
        for (const AutomationEntityRecord &record : records) {
            out << record.id << '\t' << oneLine(record.title) << '\t' << record.subtitle;
            if (record.isPinned)
                out << '\t' << automationTexts::pinnedColumn;
            out << '\n';
        }
        break;
    }
    }
    out.flush();
    return succeeded;
}

int IntentCommandLine::run(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList words = QCoreApplication::arguments().mid(2);
    const Request request = parse(words);
    if (const auto *problem = std::get_if<Misuse>(&request)) {
        err << problem->message;
        return misused;
    }
    if (std::holds_alternative<ListShortcuts>(request)) {
        out << shortcutList();
        return succeeded;
    }
    return perform(std::get<Call>(request), out, err);
}

} // namespace pellora
