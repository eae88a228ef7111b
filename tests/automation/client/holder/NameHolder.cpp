// A program that holds Pellora's name on the bus and answers every call with the same text,
// as a program of another user could on a bus that admits other users. It writes "holding"
// once it holds the name and "called METHOD" for every call it is sent. Plain libdbus.
// With --flicker it lets the name go and takes it back again and again, holding it most of the
// time, as a program does that waits for a caller to look while the name is free.
// Usage: automation_name_holder BUS-ADDRESS TEXT [--flicker]
#include <cstdio>
#include <cstring>
#include <dbus/dbus.h>

namespace {

constexpr const char *serviceName = "qen.pellora";

bool takeTheName(DBusConnection *bus, DBusError *error)
{
    return dbus_bus_request_name(bus, serviceName, DBUS_NAME_FLAG_DO_NOT_QUEUE, error) ==
           DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
}

// Answers the calls that have arrived, waiting up to timeout milliseconds (-1: for ever) for
// some; false once the bus has gone.
bool answerCalls(DBusConnection *bus, const char *text, int timeout)
{
    if (!dbus_connection_read_write(bus, timeout))
        return false;
    while (DBusMessage *message = dbus_connection_pop_message(bus)) {
        if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
            std::printf("called %s\n", dbus_message_get_member(message));
            std::fflush(stdout);
            DBusMessage *reply = dbus_message_new_method_return(message);
            dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
            dbus_connection_send(bus, reply, nullptr);
            dbus_message_unref(reply);
        }
        dbus_message_unref(message);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "--flicker") == 0))
        return 2;
    const bool flickers = argc == 4;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *bus = dbus_connection_open_private(argv[1], &error);
    if (!bus || !dbus_bus_register(bus, &error) || !takeTheName(bus, &error)) {
        std::fprintf(stderr, "cannot hold the name: %s\n", error.message ? error.message : "");
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    const char *text = argv[2];
    if (!flickers) {
        while (answerCalls(bus, text, -1)) {
        }
        return 0;
    }
    for (;;) {
        if (!answerCalls(bus, text, 1))
            return 0;
        dbus_bus_release_name(bus, serviceName, nullptr);
        takeTheName(bus, nullptr);
    }
}
