#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace pellora {

// Whether this start has a display to show its interface on, read before the toolkit starts
// (which aborts without one). The toolkit's X platform, its default, needs an X display:
// DISPLAY, or its "-display" option. A platform named by "-platform" or QT_QPA_PLATFORM other
// than X (offscreen, in tests) needs none.
bool hasGraphicalSession(const QStringList &launchArguments,
                         const QProcessEnvironment &environment);

} // namespace pellora
