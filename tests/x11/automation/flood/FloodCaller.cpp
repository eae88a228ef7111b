// Another process that floods the automation service: sends COUNT calls to create an item, each
// with a text of MIB mebibytes, one after another without waiting for answers, and reports on
// standard output, one line each, when a call has been written ("sent N") and when its answer
// came ("answered N ERROR-NAME", "ok" for a reply). Plain libdbus, as a script's binding would
// use it. Usage: automation_flood_caller BUS-ADDRESS COUNT MIB
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dbus/dbus.h>
#include <string>
#include <vector>

namespace {

int answered = 0;

void report(DBusPendingCall *pending, void *data)
{
    DBusMessage *reply = dbus_pending_call_steal_reply(pending);
    const char *error = reply ? dbus_message_get_error_name(reply) : "none";
    std::printf("answered %d %s\n", int(reinterpret_cast<std::intptr_t>(data)),
                error ? error : "ok");
    std::fflush(stdout);
    if (reply)
        dbus_message_unref(reply);
    ++answered;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const int count = std::atoi(argv[2]);
    const std::string text(std::size_t(std::atoi(argv[3])) * 1024 * 1024, 'x');
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *bus = dbus_connection_open_private(argv[1], &error);
    if (!bus || !dbus_bus_register(bus, &error)) {
        std::fprintf(stderr, "%s\n", error.message);
        return 1;
    }
    // Libdbus refuses to send a message over its own default limit otherwise.
    dbus_connection_set_max_message_size(bus, 1000000000);
    std::vector<DBusPendingCall *> calls;
    for (int index = 0; index < count; ++index) {
        DBusMessage *call =
            dbus_message_new_method_call("qen.pellora", "/qen/pellora/Automation",
                                         "qen.pellora.Automation", "CreatePinnedClipboardItem");
        const char *value = text.c_str();
        const char *empty = "";
        const dbus_bool_t snippet = false;
        dbus_message_append_args(call, DBUS_TYPE_STRING, &value, DBUS_TYPE_STRING, &empty,
                                 DBUS_TYPE_BOOLEAN, &snippet, DBUS_TYPE_STRING, &empty,
                                 DBUS_TYPE_STRING, &empty, DBUS_TYPE_INVALID);
        DBusPendingCall *pending = nullptr;
        dbus_connection_send_with_reply(bus, call, &pending, DBUS_TIMEOUT_INFINITE);
        dbus_message_unref(call);
        dbus_pending_call_set_notify(pending, report,
                                     reinterpret_cast<void *>(std::intptr_t(index)), nullptr);
        calls.push_back(pending);
        // Written out before the next is made, so that this process holds one at a time;
        // answers that come meanwhile are reported as they come.
        while (dbus_connection_has_messages_to_send(bus))
            dbus_connection_read_write_dispatch(bus, -1);
        std::printf("sent %d\n", index);
        std::fflush(stdout);
    }
    while (answered < count && dbus_connection_read_write_dispatch(bus, -1)) {
    }
    for (DBusPendingCall *pending : calls)
        dbus_pending_call_unref(pending);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answered == count ? 0 : 1;
}
