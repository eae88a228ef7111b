// A program that holds Pellora's name on the bus and answers every call with the same text,
// as a program of another user could on a bus that admits other users. It writes "holding"
// once it holds the name and "called METHOD" for every call it is sent. Plain libdbus.
// Usage: automation_name_holder BUS-ADDRESS TEXT
#include <cstdio>
#include <dbus/dbus.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *bus = dbus_connection_open_private(argv[1], &error);
    if (!bus || !dbus_bus_register(bus, &error) ||
        dbus_bus_request_name(bus, "qen.pellora", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "cannot hold the name: %s\n", error.message ? error.message : "");
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    const char *text = argv[2];
    while (dbus_connection_read_write(bus, -1)) {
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
    }
    return 0;
}
