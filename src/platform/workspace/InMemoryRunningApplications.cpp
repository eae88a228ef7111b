#include "platform/workspace/InMemoryRunningApplications.h"

namespace pellora {

InMemoryRunningApplications::InMemoryRunningApplications(QString ownBundleIdentifier,
                                                         qint64 ownProcessIdentifier,
                                                         QObject *parent)
    : RunningApplications(parent)
{
    m_current.bundleIdentifier = std::move(ownBundleIdentifier);
    m_current.linuxNames = {m_current.bundleIdentifier};
    m_current.localizedName = QStringLiteral("Pellora");
    m_current.processIdentifier = ownProcessIdentifier;
}

RunningApplication InMemoryRunningApplications::launch(RunningApplication application)
{
    if (application.window == 0)
        application.window = m_nextWindow++;
    for (RunningApplication &running : m_running) {
        if (running.window == application.window) {
            running = application;
            return application;
        }
    }
    m_running.append(application);
    return application;
}

void InMemoryRunningApplications::terminate(const RunningApplication &application)
{
    m_running.removeIf(
        [&](const RunningApplication &running) { return running.window == application.window; });
    if (m_frontWindow == application.window)
        m_frontWindow.reset();
}

void InMemoryRunningApplications::bringToFront(const std::optional<RunningApplication> &application)
{
    if (!application) {
        m_frontWindow.reset();
        return;
    }
    const std::optional<RunningApplication> previous = frontmostApplication();
    const RunningApplication *running = runningWithWindow(application->window);
    const RunningApplication shown = running ? *running : launch(*application);
    m_frontWindow = shown.window;
    const bool sameApplication = previous &&
                                 previous->processIdentifier == shown.processIdentifier &&
                                 previous->bundleIdentifier == shown.bundleIdentifier;
    if (!sameApplication)
        Q_EMIT applicationActivated(shown);
}

std::optional<RunningApplication> InMemoryRunningApplications::frontmostApplication()
{
    if (!m_frontWindow)
        return std::nullopt;
    if (const RunningApplication *front = runningWithWindow(*m_frontWindow))
        return *front;
    return std::nullopt;
}

QList<RunningApplication> InMemoryRunningApplications::runningApplications()
{
    return m_running;
}

RunningApplication InMemoryRunningApplications::currentApplication() const
{
    return m_current;
}

bool InMemoryRunningApplications::activate(const RunningApplication &application)
{
    activationRequests.append(application);
    if (!runningWithWindow(application.window))
        return false;
    if (activatesImmediately)
        bringToFront(application);
    return true;
}

bool InMemoryRunningApplications::isActiveAndFrontmost(const RunningApplication &application)
{
    ++frontmostChecks;
    return application.window != 0 && m_frontWindow == application.window &&
           runningWithWindow(application.window);
}

bool InMemoryRunningApplications::isTerminated(const RunningApplication &application)
{
    return !runningWithWindow(application.window);
}

const RunningApplication *InMemoryRunningApplications::runningWithWindow(quint64 window) const
{
    for (const RunningApplication &running : m_running) {
        if (running.window == window)
            return &running;
    }
    return nullptr;
}

} // namespace pellora
