#include "automation/client/IntentCommandLine.h"

#include "automation/client/AutomationAddress.h"
#include "automation/client/AutomationClientTexts.h"
#include "automation/client/BusNameHolder.h"
#include "automation/client/PelloraShortcutsProvider.h"
#include "automation/client/ServiceStart.h"
#include "viewmodel/IntentTextLimit.h"
#include "viewmodel/PelloraIntentErrorCase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dbus/dbus.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace pellora {

namespace {

// A paste waits for the keystroke to be posted; nothing else takes long.
constexpr int callTimeoutMilliseconds = 60'000;

IntentCommandLine::Misuse misuse(const std::string &problem = {})
{
    const std::string usage(automationClientTexts::usage);
    return {problem.empty() ? usage : problem + '\n' + usage};
}

IntentCommandLine::Request createCall(const std::vector<std::string> &words)
{
    if (words.size() < 2)
        return misuse();
    std::string title;
    bool asSnippet = false;
    std::string folder;
    std::string keyword;
    for (std::size_t index = 2; index < words.size(); ++index) {
        const std::string &word = words[index];
        if (word == "--snippet") {
            asSnippet = true;
            continue;
        }
        std::string *value = word == "--title"     ? &title
                             : word == "--folder"  ? &folder
                             : word == "--keyword" ? &keyword
                                                   : nullptr;
        if (!value || index + 1 >= words.size())
            return misuse();
        *value = words[++index];
    }
    const bool readsStandardInput = words[1] == "-";
    return IntentCommandLine::Call{.method = "CreatePinnedClipboardItem",
                                   .arguments = {readsStandardInput ? std::string() : words[1],
                                                 title, asSnippet, folder, keyword},
                                   .output = IntentCommandLine::Call::Output::nothing,
                                   .readsStandardInput = readsStandardInput};
}

// Reads at most one byte more than a request may carry: the service refuses a larger text
// without the rest ever being read.
std::string readStandardInput()
{
    const std::size_t limit = std::size_t(maximumIntentTextBytes) + 1;
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    // A pipe gives what has arrived so far: read until its end or the limit.
    while (filled < limit) {
        const ssize_t count = ::read(STDIN_FILENO, bytes.data() + filled, limit - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += std::size_t(count);
    }
    bytes.resize(filled);
    return bytes;
}

// The text as the bus may carry it: up to its first NUL (a bus string ends there), with every
// byte sequence that is not UTF-8 (an overlong form, a surrogate, a stray byte) replaced by
// U+FFFD, as a terminal or another locale's file may hand one in.
std::string busString(const std::string &text)
{
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    std::string valid;
    valid.reserve(text.size());
    const auto byte = [&text](std::size_t index) {
        return static_cast<unsigned char>(text[index]);
    };
    const auto follows = [&](std::size_t index) {
        return index < text.size() && (byte(index) & 0xC0) == 0x80;
    };
    for (std::size_t index = 0; index < text.size() && text[index] != '\0';) {
        const unsigned char lead = byte(index);
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        for (std::size_t next = 1; next < length; ++next) {
            if (!follows(index + next))
                length = 0;
        }
        if (length >= 3) {
            const unsigned char second = byte(index + 1);
            const bool overlong =
                (lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90);
            const bool surrogate = lead == 0xED && second >= 0xA0;
            const bool beyondUnicode = lead == 0xF4 && second >= 0x90;
            if (overlong || surrogate || beyondUnicode)
                length = 0;
        }
        if (length == 0) {
            valid += replacement;
            ++index;
            continue;
        }
        valid.append(text, index, length);
        index += length;
    }
    return valid;
}

// A title may hold tabs and line breaks of its own: one line, its columns kept apart.
std::string oneLine(std::string text)
{
    for (char &c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

bool isServiceError(std::string_view name)
{
    const std::string serviceErrors = std::string(automationAddress::interfaceName) + ".Error.";
    return name.starts_with(serviceErrors) || name == "org.freedesktop.DBus.Error.AccessDenied" ||
           name == "org.freedesktop.DBus.Error.InvalidArgs";
}

class BusError {
public:
    BusError() { dbus_error_init(&m_error); }
    ~BusError() { dbus_error_free(&m_error); }
    BusError(const BusError &) = delete;
    BusError &operator=(const BusError &) = delete;

    DBusError *get() { return &m_error; }
    std::string_view name() const { return m_error.name ? m_error.name : ""; }
    std::string_view message() const { return m_error.message ? m_error.message : ""; }

private:
    DBusError m_error;
};

struct MessageRelease {
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

struct ConnectionClose {
    void operator()(DBusConnection *connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;

bool append(DBusMessage *message, const std::vector<IntentCommandLine::Argument> &arguments)
{
    DBusMessageIter iterator;
    dbus_message_iter_init_append(message, &iterator);
    for (const IntentCommandLine::Argument &argument : arguments) {
        if (const auto *text = std::get_if<std::string>(&argument)) {
            const std::string valid = busString(*text);
            const char *data = valid.c_str();
            if (!dbus_message_iter_append_basic(&iterator, DBUS_TYPE_STRING, &data))
                return false;
        } else {
            const dbus_bool_t value = std::get<bool>(argument);
            if (!dbus_message_iter_append_basic(&iterator, DBUS_TYPE_BOOLEAN, &value))
                return false;
        }
    }
    return true;
}

// The string at the iterator, moving past it; none when another type stands there.
std::optional<std::string> nextString(DBusMessageIter &iterator)
{
    if (dbus_message_iter_get_arg_type(&iterator) != DBUS_TYPE_STRING)
        return std::nullopt;
    const char *text = nullptr;
    dbus_message_iter_get_basic(&iterator, &text);
    dbus_message_iter_next(&iterator);
    return std::string(text ? text : "");
}

// The reply's first argument as text: empty when it has none.
std::string replyText(DBusMessage *reply)
{
    DBusMessageIter iterator;
    if (!dbus_message_iter_init(reply, &iterator))
        return {};
    return nextString(iterator).value_or(std::string());
}

// The items of a search's reply, "(sssbss)" each (id, kind, copiedAt, isPinned, title,
// subtitle), as lines: id, title, subtitle and "pinned" for a pinned item, apart by tabs.
std::string replyEntityLines(DBusMessage *reply)
{
    std::string lines;
    DBusMessageIter iterator;
    if (!dbus_message_iter_init(reply, &iterator) ||
        dbus_message_iter_get_arg_type(&iterator) != DBUS_TYPE_ARRAY)
        return lines;
    DBusMessageIter records;
    dbus_message_iter_recurse(&iterator, &records);
    for (; dbus_message_iter_get_arg_type(&records) == DBUS_TYPE_STRUCT;
         dbus_message_iter_next(&records)) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&records, &field);
        const std::optional<std::string> id = nextString(field);
        const std::optional<std::string> kind = nextString(field);
        const std::optional<std::string> copiedAt = nextString(field);
        if (!id || !kind || !copiedAt ||
            dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_BOOLEAN)
            break;
        dbus_bool_t isPinned = false;
        dbus_message_iter_get_basic(&field, &isPinned);
        dbus_message_iter_next(&field);
        const std::optional<std::string> title = nextString(field);
        const std::optional<std::string> subtitle = nextString(field);
        if (!title || !subtitle)
            break;
        lines += *id + '\t' + oneLine(*title) + '\t' + *subtitle;
        if (isPinned)
            lines += '\t' + std::string(automationClientTexts::pinnedColumn);
        lines += '\n';
    }
    return lines;
}

// What the caller is told when the bus could not start Pellora for the call; none when the
// call is to go ahead.
std::optional<std::string> startFailureText(std::string_view name, std::string_view message,
                                            const std::string &unavailable)
{
    // No service file names Pellora where this bus looks (a copy run from the build folder, or
    // one the bus was not told of): Pellora may have taken its name meanwhile, started by other
    // means, which the next look at the name finds out.
    if (name == DBUS_ERROR_SERVICE_UNKNOWN)
        return std::nullopt;
    const std::string ownStatus =
        " status " + std::to_string(serviceStart::noGraphicalSessionStatus);
    if (name == DBUS_ERROR_SPAWN_CHILD_EXITED && message.ends_with(ownStatus))
        return std::string(automationClientTexts::needsGraphicalSession) + '\n';
    // The bus's own reason: the program could not be run, ended, or took too long; or the
    // service manager that starts it for the bus says why.
    if (name.starts_with("org.freedesktop.DBus.Error.Spawn.") ||
        name.starts_with("org.freedesktop.systemd1."))
        return std::string(automationClientTexts::startFailed) + std::string(message) + '\n';
    return unavailable;
}

// Pellora does not run: the session bus starts it from its service file and answers once
// Pellora has taken its name, at once when it runs meanwhile. Returns the text to show when
// the bus could not start it.
std::optional<std::string> startFailure(DBusConnection *bus, const std::string &unavailable)
{
    const Message request(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                       DBUS_INTERFACE_DBUS, "StartServiceByName"));
    const char *name = automationAddress::serviceName.data();
    const dbus_uint32_t flags = 0;
    if (!request || !dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &name,
                                              DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID))
        return unavailable;
    BusError error;
    const Message reply(dbus_connection_send_with_reply_and_block(
        bus, request.get(), callTimeoutMilliseconds, error.get()));
    if (reply)
        return std::nullopt;
    return startFailureText(error.name(), error.message(), unavailable);
}

void print(std::FILE *stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Says that the holder is a program of another user, when it is.
bool isAnotherUsers(const BusNameHolder &holder, std::FILE *err)
{
    if (holder.isOwnUser())
        return false;
    print(err, std::string(automationClientTexts::nameHeldByAnotherUser) + " (user ID " +
                   std::to_string(holder.userID) + ')' +
                   std::string(automationClientTexts::onlyOwnPelloraCalled) + '\n');
    return true;
}

// The program that holds Pellora's name, once it is known to run as this user; none (the
// reason printed) when nothing holds it and the bus cannot start Pellora, or when another
// user's program holds it. Only a holder looked up is ever called: on a bus that admits other
// users, a program of another user may take the name at any moment.
std::optional<BusNameHolder> checkedHolder(DBusConnection *bus, const std::string &unavailable,
                                           std::FILE *err)
{
    const char *name = automationAddress::serviceName.data();
    std::optional<BusNameHolder> holder = BusNameHolder::of(bus, name);
    if (!holder) {
        // Pellora does not run: the bus starts it and answers once the name is taken, by
        // Pellora or by whichever program took it first; the holder is looked up again.
        if (const std::optional<std::string> failure = startFailure(bus, unavailable)) {
            print(err, *failure);
            return std::nullopt;
        }
        holder = BusNameHolder::of(bus, name);
    }
    if (!holder) {
        print(err, unavailable);
        return std::nullopt;
    }
    if (isAnotherUsers(*holder, err))
        return std::nullopt;
    return holder;
}

} // namespace

bool IntentCommandLine::isRequested(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "--intent") == 0;
}

IntentCommandLine::Request IntentCommandLine::parse(const std::vector<std::string> &words)
{
    if (words.empty())
        return misuse();
    const std::string &action = words.front();
    const std::size_t count = words.size();
    if (action == "--list" && count == 1)
        return ListShortcuts{};
    if (action == "latest" && count == 1)
        return Call{.method = "GetLatestClip", .arguments = {}, .output = Call::Output::text};
    if (action == "search" && count == 2) {
        return Call{.method = "SearchClipboardHistory",
                    .arguments = {words[1]},
                    .output = Call::Output::entities};
    }
    if ((action == "copy" || action == "paste") && count == 2)
        return Call{.method = "CopyOrPasteClipboardItem", .arguments = {words[1], action}};
    if (action == "create")
        return createCall(words);
    if (action == "pause" && count == 2)
        return Call{.method = "PausePelloraMonitoring", .arguments = {words[1]}};
    if (action == "resume" && count == 1)
        return Call{.method = "ResumePelloraMonitoring", .arguments = {}};
    if (action == "clear" && count == 2)
        return Call{.method = "ClearRecentPelloraHistory", .arguments = {words[1]}};
    return misuse();
}

std::string IntentCommandLine::shortcutList()
{
    std::string list;
    for (const AppShortcut &shortcut : PelloraShortcutsProvider::appShortcuts()) {
        list += shortcut.phrase(automationClientTexts::applicationName) + '\t' +
                shortcut.shortTitle + "\tpellora --intent " + shortcut.commandLine + '\n';
    }
    return list;
}

int IntentCommandLine::perform(Call call, std::FILE *out, std::FILE *err)
{
    const std::string unavailable =
        std::string(textOf(PelloraIntentErrorCase::appUnavailable)) + '\n';
    if (call.readsStandardInput)
        call.arguments[0] = readStandardInput();
    BusError error;
    const Connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, error.get()));
    if (!bus) {
        print(err, unavailable);
        return failed;
    }
    // The client ends when its call is answered, not when the bus goes away.
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    const std::optional<BusNameHolder> holder = checkedHolder(bus.get(), unavailable, err);
    if (!holder)
        return failed;
    // To the holder that was checked, by its unique name: the well-known name may change hands
    // on its way, and a call sent to it reaches whoever holds it when the bus delivers it.
    const Message message(dbus_message_new_method_call(
        holder->uniqueName.c_str(), automationAddress::objectPath.data(),
        automationAddress::interfaceName.data(), call.method.c_str()));
    if (!message || !append(message.get(), call.arguments)) {
        print(err, unavailable);
        return failed;
    }
    // Pellora runs now: the call itself never starts another.
    dbus_message_set_auto_start(message.get(), false);
    const Message reply(dbus_connection_send_with_reply_and_block(
        bus.get(), message.get(), callTimeoutMilliseconds, error.get()));
    if (!reply) {
        if (isServiceError(error.name()))
            print(err, std::string(error.message()) + '\n');
        else
            print(err, unavailable);
        return failed;
    }
    // Only the program called answers a call; an answer from anyone else is not taken.
    const char *sender = dbus_message_get_sender(reply.get());
    if (!sender || holder->uniqueName != sender) {
        print(err, unavailable);
        return failed;
    }
    switch (call.output) {
    case Call::Output::nothing:
        break;
    case Call::Output::text:
        // The text, ended by a line break like every line a command prints; a script that
        // reads it with $(...) gets the text as it is.
        print(out, replyText(reply.get()) + '\n');
        break;
    case Call::Output::entities:
        print(out, replyEntityLines(reply.get()));
        break;
    }
    std::fflush(out);
    return succeeded;
}

int IntentCommandLine::run(int argc, char **argv)
{
    const std::vector<std::string> words(argv + std::min(argc, 2), argv + argc);
    const Request request = parse(words);
    if (const auto *problem = std::get_if<Misuse>(&request)) {
        print(stderr, problem->message);
        return misused;
    }
    if (std::holds_alternative<ListShortcuts>(request)) {
        print(stdout, shortcutList());
        return succeeded;
    }
    return perform(std::get<Call>(request), stdout, stderr);
}

} // namespace pellora
