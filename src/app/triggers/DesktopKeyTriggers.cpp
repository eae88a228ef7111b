#include "app/triggers/DesktopKeyTriggers.h"

#include "platform/focus/AtSpiFocusedElementReader.h"
#include "platform/focus/FrontmostApplicationProcess.h"
#include "platform/keymonitor/X11KeyMonitor.h"

#include <QTextStream>

namespace pellora {

DesktopKeyTriggers::DesktopKeyTriggers(ViewModel &viewModel, Services services)
    : m_monitor(std::make_unique<X11KeyMonitor>(services.clock, services.postedEvents))
    , m_frontmostProcess(std::make_unique<FrontmostApplicationProcess>(services.applications))
    , m_focusedElement(std::make_unique<AtSpiFocusedElementReader>(*m_frontmostProcess))
{
    m_triggers = std::make_unique<KeyTriggers>(
        viewModel,
        KeyTriggers::Services{*m_monitor, std::move(services.picker),
                              KeywordExpander::Services{services.clock, services.scheduler,
                                                        services.applications, *m_focusedElement,
                                                        services.pasteboard, services.paster,
                                                        services.analytics}});
    if (!m_triggers->start())
        QTextStream(stderr) << "Pellora: the keyboard cannot be watched (the X server offers no "
                               "XInput 2.1): double tap, hold to open and snippet keywords are "
                               "off."
                            << Qt::endl;
}

DesktopKeyTriggers::~DesktopKeyTriggers()
{
    // The triggers let go of the monitor before it goes.
    m_triggers.reset();
}

} // namespace pellora
