#include "app/RunningApplicationDestination.h"

#include "app/TerminalPasteChord.h"
#include "platform/workspace/RunningApplications.h"

namespace pellora {

RunningApplicationDestination::RunningApplicationDestination(RunningApplication application,
                                                             RunningApplications &applications)
    : m_application(std::move(application))
    , m_applications(applications)
{
}

std::optional<QString> RunningApplicationDestination::bundleIdentifier() const
{
    if (m_application.bundleIdentifier.isEmpty())
        return std::nullopt;
    return m_application.bundleIdentifier;
}

bool RunningApplicationDestination::isTerminated() const
{
    return m_applications.isTerminated(m_application);
}

bool RunningApplicationDestination::activate()
{
    return m_applications.activate(m_application);
}

bool RunningApplicationDestination::isActiveAndFrontmost()
{
    return m_applications.isActiveAndFrontmost(m_application);
}

bool RunningApplicationDestination::isOnAnotherWorkspace()
{
    return m_applications.isOnAnotherWorkspace(m_application);
}

PasteChord RunningApplicationDestination::pasteChord() const
{
    return pasteChordFor(m_application.linuxNames);
}

PasteDestination
RunningApplicationDestination::make(const std::optional<RunningApplication> &application,
                                    RunningApplications &applications)
{
    if (!application)
        return nullptr;
    return std::make_shared<RunningApplicationDestination>(*application, applications);
}

} // namespace pellora
