#pragma once

namespace pellora {

// Replaces this process, the `pellora` command, with the application: the same process id,
// open files, signal dispositions, arguments (argv of main(), its name first, as given) and
// environment, so that whatever started the command (a desktop, the login item, a script or
// test that signals or waits on it) meets the application itself. Returns only when it could
// not, with the exit status (127 when the application is missing, 126 when it cannot run),
// the reason written to standard error.
int startApplication(char **argv);

} // namespace pellora
