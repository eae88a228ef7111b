#pragma once

#include <optional>
#include <string>

struct DBusConnection;

namespace pellora {

// The program that holds a name on the bus, as the bus itself knows it: its unique name and the
// user it authenticated as. What the program might say of itself counts for nothing.
struct BusNameHolder {
    std::string uniqueName;
    unsigned long userID = 0;

    // The holder of name (a well-known or a unique name); none when nothing holds it or the bus
    // cannot say who does.
    static std::optional<BusNameHolder> of(DBusConnection *bus, const char *name);
    // Whether it runs as the user this process runs as.
    bool isOwnUser() const;
};

} // namespace pellora
