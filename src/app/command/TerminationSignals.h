#pragma once

#include <array>
#include <csignal>

namespace pellora {

// The signals that end a program at logout, from a service manager, with Ctrl+C or when its
// terminal goes.
inline constexpr std::array<int, 3> terminationSignals{SIGTERM, SIGINT, SIGHUP};

// Blocks the termination signals on the calling thread: one that comes meanwhile stays pending,
// also across exec, until they are released. The `pellora` command holds them from its first
// line, so that a start ended at any moment is ended by the application, through its one end.
void holdTerminationSignals();
// Unblocks them on the calling thread: a signal pending since they were held is taken now.
void releaseTerminationSignals();

} // namespace pellora
