#include "platform/workspace/RunningApplications.h"

namespace pellora {

QList<RunningApplication> RunningApplications::runningApplications(const QString &bundleIdentifier)
{
    QList<RunningApplication> matching;
    for (const RunningApplication &application : runningApplications()) {
        if (application.bundleIdentifier == bundleIdentifier)
            matching.append(application);
    }
    return matching;
}

bool RunningApplications::activateOwnWindow(quint64 window)
{
    RunningApplication own = currentApplication();
    own.window = window;
    return activate(own);
}

} // namespace pellora
